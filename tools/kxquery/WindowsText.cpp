/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, and builds on that to return system
 * messages, the program's folder and the command line as UTF-8. UTF-16 is the hub: ANSI text is
 * made from UTF-8 by way of it. Memory that Windows allocates is held by a unique_ptr that
 * releases it with LocalFree.
 */
#include "WindowsText.h"

#include <shellapi.h>

#include <memory>

namespace kxquery {
namespace {

struct LocalMemoryFree {
    void operator()(void* memory) const { LocalFree(memory); }
};

std::wstring decoded(UINT codePage, std::string_view text) {
    // The Windows call treats a size of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    // The first call measures and the second fills. With an explicit size no NUL is counted: the
    // two bytes c3 a9 give length 1.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string encoded(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

std::wstring wideText(std::string_view utf8) {
    return decoded(CP_UTF8, utf8);
}

std::string utf8Text(std::wstring_view wide) {
    return encoded(CP_UTF8, wide);
}

std::string ansiText(std::string_view utf8) {
    // Lossy where the code page lacks a character, so the result suits 8-bit calls and not
    // messages.
    return encoded(CP_ACP, wideText(utf8));
}

std::string systemMessage(DWORD error) {
    // With ALLOCATE_BUFFER the function stores a new buffer's address here, hence the cast of the
    // pointer's own address below.
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Owned at once, so the buffer is freed even if building the strings throws.
    const std::unique_ptr<wchar_t, LocalMemoryFree> owned(buffer);
    // An unknown code leaves the buffer null and length 0, and the report is then just "error N".
    // Text of nothing but line ends is erased whole, as npos + 1 is 0.
    std::wstring text(buffer != nullptr ? buffer : L"", length);
    // The system's messages end with a line end, which would break kxquery's one-line report.
    text.erase(text.find_last_not_of(L"\r\n ") + 1);
    const std::string code = "error " + std::to_string(error);
    return text.empty() ? code : utf8Text(text) + " (" + code + ")";
}

std::string programFolder() {
    // Long enough for any path Windows gives a program (32767 characters and the NUL).
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    // The + 1 keeps the separator: "C:\kx\kxquery.exe" gives "C:\kx\".
    return utf8Text(path.substr(0, path.find_last_of(L"\\/") + 1));
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    // The array and its strings are one block, so a single LocalFree releases them all, after the
    // loop has copied them.
    const std::unique_ptr<wchar_t*, LocalMemoryFree> arguments(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments) {
        return {std::string()}; // the program's name alone: no options, no keys
    }
    std::vector<std::string> utf8;
    for (int index = 0; index < count; ++index) {
        utf8.push_back(utf8Text(arguments.get()[index]));
    }
    return utf8;
}

} // namespace kxquery
