#pragma once

// kxquery --help, written here rather than by the option parser, so that every build prints
// the same bytes whatever the parser's version would make of it: the usage, the options and
// the modes, then keys, output, the modes' output, exit status, and where the manual is
// (kxquery.md beside kxquery.exe). The keys are listed from the provider's own key tables, so
// the help cannot fall behind.

#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// One option or mode: "--capture FILE" and what it does, wrapped to the description column.
struct HelpLine {
    std::string names;
    std::string description;
};

// The whole text, ending in a line end; sampleFolder is the bundled stand-in's folder beside
// kxquery.exe, the default bin path ("sample-kxfwscan\"); modes are the lines of the mode
// section, which come from kxquery's mode table (ModeTable.h).
std::string helpText(std::string_view sampleFolder, const std::vector<HelpLine>& modes);

} // namespace kxquery
