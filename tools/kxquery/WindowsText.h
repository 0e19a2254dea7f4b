#pragma once

// Where kxquery's text meets Windows. Inside kxquery every path and message is UTF-8; it
// becomes UTF-16 only for the wide Windows APIs (WideText.h), and the 8-bit text of the ANSI
// code page only where the provider takes it (its bin path setting).

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// The text in the ANSI code page, as the provider's LoadLibraryA reads it; characters that
// page lacks become '?', as they always did on the 8-bit command line.
std::string ansiText(std::string_view utf8);

// The system's own words for a Windows error code, e.g. "File not found." (error 2).
std::string systemMessage(DWORD error);

// The folder of the running program, with its trailing backslash, in any language.
std::string programFolder();

// The program's arguments, its name first, decoded from the UTF-16 command line: names in any
// language survive, where the 8-bit argv would have '?' for what the code page lacks.
std::vector<std::string> commandLineArguments();

} // namespace kxquery
