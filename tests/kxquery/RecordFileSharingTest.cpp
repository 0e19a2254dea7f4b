// A record file that another process holds open without sharing it, as an editor or a copy
// still under way may: Windows refuses to open it, and its C library says "Permission
// denied", which sends a reader after the file's permissions. Here the test itself holds it.

#include "tools/kxquery/record/RecordFile.h"

#include "tests/support/RecordBuilder.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/Failure.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

std::string failureFor(const std::string& path) {
    try {
        kxquery::readRecordFile(path);
        return std::string();
    } catch (const kxquery::Failure& failure) {
        return failure.what();
    }
}

TEST(RecordFileSharing, SaysThatAnotherProcessHoldsTheFile) {
    const std::string path = ::testing::TempDir() + "kx-held.record";
    {
        const kxtools::OwnedFile file = kxtools::openFile(path, "wb");
        ASSERT_NE(file, nullptr) << path;
        ASSERT_EQ(
            std::fwrite(kxtest::RecordBuilder().bytes(), 1, sizeof(kx::KxSystemInfo), file.get()),
            sizeof(kx::KxSystemInfo));
    }
    {
        const OwnedHandle held(CreateFileW(kxtools::wideText(path).c_str(), GENERIC_READ, 0,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(failureFor(path), path + ": cannot open the record: another process holds it "
                                           "open (sharing violation)");
    }
    // Let go, it reads.
    EXPECT_EQ(failureFor(path), "");
    DeleteFileW(kxtools::wideText(path).c_str());
}

} // namespace
