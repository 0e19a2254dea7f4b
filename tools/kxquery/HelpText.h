#pragma once

// The part of kxquery --help after the options, kept short: keys, output, the modes, exit
// status, and where the manual is (kxquery.md beside kxquery.exe).
// The keys are listed from the provider's own key tables, so the help cannot fall behind.

#include <string>

namespace kxquery {

std::string helpFooter();

} // namespace kxquery
