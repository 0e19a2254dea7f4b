#pragma once

// The words for what went wrong with one of kxquery's files.

#include <string>
#include <string_view>

namespace kxquery {

// "<path>: cannot <doing>: <the C library's words for error>", e.g.
// "a.record: cannot open the record: No such file or directory".
std::string fileError(const std::string& path, std::string_view doing, int error);

} // namespace kxquery
