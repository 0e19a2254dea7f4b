// --capture and --explain load the discovery library themselves, in kxquery's own process:
// without critical-error dialogs while it loads, in the calling thread's own mode when it is
// called, and that mode back after. The stand-in writes down the modes it meets.

#include "common/ScopedThreadErrorMode.h"
#include "standins/kxfwscan/KXFwScanControl.h"
#include "tests/support/ScopedEnvironment.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/RecordCapture.h"
#include "tools/kxquery/RecordCommands.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using kxtest::ScopedEnvironment;

std::string sampleFolder() {
    return kxtools::ansiText(kxtools::programFolder()) + kxtools::kSampleDiscoveryFolder;
}

// What a command prints is not under test here: it goes to a string.
class QuietStandardOutput {
public:
    QuietStandardOutput() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
    ~QuietStandardOutput() { std::cout.rdbuf(previous_); }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

TEST(KxqueryLoad, CaptureAndExplainHoldTheErrorModeAroundTheirLoad) {
    const std::string record = kxtools::ansiText(kxtools::programFolder()) + "error-mode.record";
    const struct {
        const char* mode;
        std::function<void()> run;
    } commands[] = {
        {"--capture", [&record] { kxquery::captureRecord(sampleFolder(), record); }},
        {"--explain",
         [] {
             kxquery::runExplain(sampleFolder(), "", {true, false});
         }},
    };
    for (const auto& command : commands) {
        for (const DWORD callerMode : {DWORD{0}, static_cast<DWORD>(SEM_NOOPENFILEERRORBOX)}) {
            SCOPED_TRACE(std::string(command.mode) + ", the caller's mode " +
                         std::to_string(callerMode));
            const kx::ScopedThreadErrorMode caller(callerMode);
            const ScopedEnvironment atLoad(KXFWSCAN_LOAD_ERROR_MODE_VARIABLE, "not recorded");
            const ScopedEnvironment atCall(KXFWSCAN_CALL_ERROR_MODE_VARIABLE, "not recorded");
            ASSERT_EQ(GetThreadErrorMode(), callerMode) << "before the command";
            {
                const QuietStandardOutput quiet;
                command.run();
            }
            EXPECT_EQ(atLoad.value(), std::to_string(SEM_FAILCRITICALERRORS)) << "in DllMain";
            EXPECT_EQ(atCall.value(), std::to_string(callerMode)) << "in GetUpdKxInfo";
            EXPECT_EQ(GetThreadErrorMode(), callerMode) << "after the command";
        }
    }
    DeleteFileA(record.c_str());
}

} // namespace
