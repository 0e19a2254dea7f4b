// Under Wine a program's standard output is always a pipe, so the probe is asked about
// handles made here: a pipe and a file are never consoles.

#include "tools/kxquery/console/WindowsText.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleOutput, APipeOrAFileIsNoConsole) {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    const kxquery::StandardOutput pipe = kxquery::probeOutput(writer);
    CloseHandle(reader);
    CloseHandle(writer);
    EXPECT_FALSE(pipe.console);
    EXPECT_FALSE(pipe.showsColour);

    const HANDLE file = CreateFileW(L"kx-console-probe.txt", GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(kxquery::probeOutput(file).console);
    CloseHandle(file);

    EXPECT_FALSE(kxquery::probeOutput(INVALID_HANDLE_VALUE).console);
    EXPECT_FALSE(kxquery::probeOutput(nullptr).console);
}

} // namespace
