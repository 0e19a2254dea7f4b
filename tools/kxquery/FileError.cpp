/*
 * Joins path, action and strerror's text for the error number passed in.
 */
#include "FileError.h"

#include <cstring>

namespace kxquery {

std::string fileError(const std::string& path, std::string_view doing, int error) {
    return path + ": cannot " + std::string(doing) + ": " + std::strerror(error);
}

} // namespace kxquery
