#pragma once

// Text between the UTF-8 that the tools use inside and the UTF-16 of the wide Windows APIs,
// through which names in any language reach the system.

#include <windows.h>

#include <string>
#include <string_view>

namespace kxtools {

std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

// The text in a Windows code page: CP_UTF8, as utf8Text gives it, or CP_ACP, the 8-bit text
// of the ANSI APIs, where characters that page lacks become '?'.
std::string codePageText(UINT codePage, std::wstring_view wide);

// UTF-8 text in the ANSI code page, as LoadLibraryA and the provider's bin path setting read
// it; characters that page lacks become '?', as they always did on the 8-bit command line.
std::string ansiText(std::string_view utf8);

// That text back in UTF-8: the name an 8-bit API sees, which differs from utf8 where the ANSI
// code page lacks a character ("記録" as "??", "ā" as the look-alike "a").
std::string ansiRoundTrip(std::string_view utf8);

} // namespace kxtools
