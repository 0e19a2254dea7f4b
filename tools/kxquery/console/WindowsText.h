#pragma once

// Where kxquery's text meets Windows. Inside kxquery every path and message is UTF-8; it
// becomes UTF-16 only for the wide Windows APIs (WideText.h), and the 8-bit text of the ANSI
// code page only where the provider takes it (its bin path setting; kxtools::ansiText).

#include "OutputStyle.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// The system's own words for a Windows error code, e.g. "File not found. (error 2)", with its
// inserts filled with subject, the file the error is about: "Bad EXE format for C:\KX\a.dll."
std::string systemMessage(DWORD error, std::string_view subject);

// The program's arguments, its name first, decoded from the UTF-16 command line: names in any
// language survive, where the 8-bit argv would have '?' for what the code page lacks.
std::vector<std::string> commandLineArguments();

// Whether a handle is a console, asked the one way Windows answers it: only a console has a
// console mode. Consoles that can show escape sequences as colour are switched to it; those
// that refuse (Windows before 10, or conhost with them turned off) get plain text.
StandardOutput probeOutput(HANDLE output);

// An environment variable's value, or nothing when it is not set.
std::optional<std::string> environmentText(const wchar_t* name);

// Writes text, UTF-8, to standard output: on a console through the console's own API, which
// passes escape sequences on where the C library's stream may drop their ESC byte (Wine's
// console does), and the rest as UTF-16; into a pipe or a file as the bytes they are.
void writeStandardOutput(std::string_view text);

} // namespace kxquery
