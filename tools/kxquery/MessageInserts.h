#pragma once

// The inserts of the system's messages filled: portable, for the console code that asks Windows
// for a message and the image code alike, neither of which need the other for it.

#include <string>
#include <string_view>

namespace kxquery {

// A system message with each insert ("%1", "%2!s!") replaced by insert: Windows keeps them in
// its messages ("Bad EXE format for %1.") for the caller to fill.
std::string withInserts(std::string_view message, std::string_view insert);

} // namespace kxquery
