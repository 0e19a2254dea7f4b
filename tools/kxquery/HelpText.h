#pragma once

// The part of kxquery --help after the options: keys, output, JSON structures, exit status.
// The keys are listed from the provider's own key tables, so the help cannot fall behind.

#include <string>

namespace kxquery {

std::string helpFooter();

} // namespace kxquery
