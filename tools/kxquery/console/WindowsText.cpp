#include "WindowsText.h"

#include "tools/common/files/WideText.h"
#include "tools/kxquery/MessageInserts.h"

#include <shellapi.h>

#include <memory>

namespace kxquery {
namespace {

struct LocalMemoryFree {
    void operator()(void* memory) const { LocalFree(memory); }
};

} // namespace

std::string systemMessage(DWORD error, std::string_view subject) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalMemoryFree> owned(buffer);
    std::wstring text(buffer != nullptr ? buffer : L"", length);
    // The system's messages end with a line end, which would break kxquery's one-line report.
    text.erase(text.find_last_not_of(L"\r\n ") + 1);
    const std::string code = "error " + std::to_string(error);
    return text.empty() ? code : withInserts(kxtools::utf8Text(text), subject) + " (" + code + ")";
}

StandardOutput probeOutput(HANDLE output) {
    DWORD mode = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) {
        return {false, false};
    }
    const bool colour = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                        SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    return {true, colour};
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalMemoryFree> arguments(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments) {
        return {std::string()}; // the program's name alone: no options, no keys
    }
    std::vector<std::string> utf8;
    for (int index = 0; index < count; ++index) {
        utf8.push_back(kxtools::utf8Text(arguments.get()[index]));
    }
    return utf8;
}

} // namespace kxquery
