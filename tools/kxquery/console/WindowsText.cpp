#include "WindowsText.h"

#include "tools/common/text/WideText.h"
#include "tools/kxquery/MessageInserts.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kxquery {
namespace {

struct LocalMemoryFree {
    void operator()(void* memory) const { LocalFree(memory); }
};

} // namespace

std::string systemMessage(DWORD error, std::string_view subject) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the call stores a pointer through this argument, hence the cast.
    // IGNORE_INSERTS leaves "%1" in the text for withInserts to fill.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalMemoryFree> owned(buffer);
    // On failure buffer is null and length 0, so the text stays empty and the code alone is
    // returned.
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

std::optional<std::string> environmentText(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0); // with the final NUL
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return kxtools::utf8Text(value);
}

void writeStandardOutput(std::string_view text) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
        std::fflush(stdout);
        const std::wstring wide = kxtools::wideText(text);
        // A console takes a bounded number of characters per call: write in pieces.
        constexpr std::size_t kPiece = 8192;
        std::size_t at = 0;
        while (at < wide.size()) {
            DWORD written = 0;
            const auto count = static_cast<DWORD>(std::min(kPiece, wide.size() - at));
            if (!WriteConsoleW(output, wide.data() + at, count, &written, nullptr) ||
                written == 0) {
                break; // what is left goes through the stream below
            }
            at += written;
        }
        if (at == wide.size()) {
            return;
        }
        text.remove_prefix(kxtools::utf8Text(std::wstring_view(wide).substr(0, at)).size());
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    // One block holds the pointers and their strings, so a single LocalFree releases both.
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
