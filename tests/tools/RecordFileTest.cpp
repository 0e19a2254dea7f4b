/*
 * Writes files into the test's temporary folder and checks that kxquery::readRecordFile accepts a
 * file of exactly one record. Success is an empty string and a filled record; failure is a message
 * that starts with the path and leaves the caller's record alone.
 */
#include "RecordFile.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using kxtest::Field;
using kxtest::RecordBuilder;

class RecordFileTest : public ::testing::Test {
protected:
    // Binary mode keeps the byte count exact, since text mode on Windows would expand newlines.
    // The path is noted even if opening failed, so TearDown covers it either way.
    std::string write(const char* name, const std::string& contents) {
        const std::string path = ::testing::TempDir() + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file != nullptr) {
            std::fwrite(contents.data(), 1, contents.size(), file);
            std::fclose(file);
        }
        written_.push_back(path);
        return path;
    }
    // Runs after a failed assertion too, so no file is left for the next run.
    void TearDown() override {
        for (const std::string& path : written_) {
            std::remove(path.c_str());
        }
    }

private:
    std::vector<std::string> written_;
};

// The length is passed explicitly because a record holds zero bytes, which would end a plain C
// string.
std::string recordText(const RecordBuilder& builder) {
    return std::string(reinterpret_cast<const char*>(builder.bytes()), sizeof(kx::KxSystemInfo));
}

TEST_F(RecordFileTest, ReadsExactlyOneRecord) {
    // A byte of its own at the very end, so that a read one byte short shows.
    const RecordBuilder builder =
        RecordBuilder().set(Field::Capabilities, 7).setEntryReserved(3, 15, "\x5a");
    const std::string path = write("kx-exact.record", recordText(builder));
    kx::KxSystemInfo record{};
    EXPECT_EQ(kxquery::readRecordFile(path, record), "");
    // Compares raw bytes, so reserved ones count as well.
    EXPECT_EQ(std::memcmp(&record, builder.bytes(), sizeof record), 0);
}

TEST_F(RecordFileTest, NamesTheFileAndWhyItIsNoRecord) {
    const std::string whole = recordText(RecordBuilder());
    // One byte less, one byte more and nothing at all. The sizes are spelled out, so a change to
    // the record's size means changing these texts too.
    const struct {
        const char* name;
        std::string contents;
        const char* reason;
    } cases[] = {
        {"kx-short.record", whole.substr(1), ": 447 bytes, a record has 448"},
        {"kx-long.record", whole + "x", ": 449 bytes, a record has 448"},
        {"kx-empty.record", "", ": 0 bytes, a record has 448"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.contents);
        kx::KxSystemInfo record{};
        // A marker that shows whether a refused read touched the record.
        record.size = 1234;
        EXPECT_EQ(kxquery::readRecordFile(path, record), path + c.reason);
        EXPECT_EQ(record.size, 1234u) << "left as it was";
    }
    const std::string missing = ::testing::TempDir() + "kx-no-such.record";
    kx::KxSystemInfo record{};
    EXPECT_EQ(kxquery::readRecordFile(missing, record), missing + ": no such file");
}

} // namespace
