// The inserts of a system message filled with the file it is about.

#include "tools/kxquery/MessageInserts.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageInserts, FillsEveryInsertOfASystemMessage) {
    const struct {
        const char* message;
        const char* filled;
    } cases[] = {
        {"Bad EXE format for %1.", "Bad EXE format for C:\\a.dll."},
        {"%1 is not a valid Win32 application.", "C:\\a.dll is not a valid Win32 application."},
        {"%1 and %12, %2!s! then %3!d", "C:\\a.dll and C:\\a.dll, C:\\a.dll then C:\\a.dll!d"},
        {"100% sure, 50%", "100% sure, 50%"},
        {"Module not found.", "Module not found."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxquery::withInserts(c.message, "C:\\a.dll"), c.filled) << c.message;
    }
}

} // namespace
