#include "tools/kxquery/record/RecordFile.h"

#include "tests/support/RecordBuilder.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/kxquery/Failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kxtest::Field;
using kxtest::RecordBuilder;

class RecordFileTest : public ::testing::Test {
protected:
    std::string write(const char* name, const std::string& contents) {
        std::string path = ::testing::TempDir() + name;
        const kxtools::OwnedFile file = kxtools::openFile(path, "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file != nullptr) {
            EXPECT_EQ(std::fwrite(contents.data(), 1, contents.size(), file.get()),
                      contents.size());
        }
        written_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& path : written_) {
            std::remove(path.c_str());
        }
    }

private:
    std::vector<std::string> written_;
};

std::string recordText(const RecordBuilder& builder) {
    return std::string(reinterpret_cast<const char*>(builder.bytes()), sizeof(kx::KxSystemInfo));
}

TEST_F(RecordFileTest, ReadsExactlyOneRecord) {
    // A byte of its own at the very end, so that a read one byte short shows.
    const RecordBuilder builder =
        RecordBuilder().set(Field::Capabilities, 7).setEntryReserved(3, 15, "\x5a");
    const std::string path = write("kx-exact.record", recordText(builder));
    const kx::KxSystemInfo record = kxquery::readRecordFile(path);
    EXPECT_EQ(std::memcmp(&record, builder.bytes(), sizeof record), 0);
}

TEST_F(RecordFileTest, OpensANameInAnyLanguage) {
    const std::string path =
        ::testing::TempDir() + "kx-\xe8\xa8\x98\xe9\x8c\xb2-caf\xc3\xa9.record";
    const std::string contents = recordText(RecordBuilder().set(Field::Capabilities, 9));
    {
        const kxtools::OwnedFile file = kxtools::openFile(path, "wb");
        ASSERT_NE(file, nullptr) << path;
        ASSERT_EQ(std::fwrite(contents.data(), 1, contents.size(), file.get()), contents.size());
    }
    const kx::KxSystemInfo record = kxquery::readRecordFile(path);
    EXPECT_EQ(std::memcmp(&record, contents.data(), sizeof record), 0);
    // Left in the temporary folder, overwritten by the next run: std::remove takes 8-bit names
    // on Windows.
}

// The message readRecordFile throws for path, or "" when it reads a record.
std::string failureFor(const std::string& path) {
    try {
        kxquery::readRecordFile(path);
        return std::string();
    } catch (const kxquery::Failure& failure) {
        EXPECT_EQ(failure.status(), kxquery::kFailed);
        return failure.what();
    }
}

TEST_F(RecordFileTest, NamesTheFileAndWhyItIsNoRecord) {
    const std::string whole = recordText(RecordBuilder());
    const struct {
        const char* name;
        std::string contents;
        const char* reason;
    } cases[] = {
        {"kx-short.record", whole.substr(1), ": 447 bytes, a record has 448"},
        {"kx-long.record", whole + "x", ": 449 bytes, a record has 448"},
        // Longer than the one byte past a record that is read: the length is the file's own.
        {"kx-longer.record", whole + whole, ": 896 bytes, a record has 448"},
        {"kx-empty.record", "", ": 0 bytes, a record has 448"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.contents);
        EXPECT_EQ(failureFor(path), path + c.reason);
    }
}

TEST_F(RecordFileTest, GivesTheSystemsReasonForAFileItCannotRead) {
    const std::string missing = ::testing::TempDir() + "kx-no-such.record";
    EXPECT_EQ(failureFor(missing), missing + ": cannot open the record: " + std::strerror(ENOENT));

    // Windows will not open a folder as a file, and its C library calls that "Permission
    // denied"; POSIX opens it and refuses to read it.
    const std::string folder = ::testing::TempDir();
    const std::string message = failureFor(folder);
    const std::string reasons[] = {": cannot open the record: it is a folder, not a file",
                                   ": cannot read the record: " +
                                       std::string(std::strerror(EISDIR))};
    EXPECT_TRUE(message == folder + reasons[0] || message == folder + reasons[1]) << message;
}

} // namespace
