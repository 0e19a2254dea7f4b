/*
 * Hands path and mode to fopen unchanged, without any conversion.
 */
#include "OwnedFile.h"

namespace kxtools {

OwnedFile openFile(const std::string& path, const char* mode) {
    return OwnedFile(std::fopen(path.c_str(), mode));
}

} // namespace kxtools
