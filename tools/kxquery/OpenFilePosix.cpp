/*
 * Opens a file by handing the path's bytes to fopen unchanged.
 */
#include "OwnedFile.h"

namespace kxquery {

OwnedFile openFile(const std::string& path, const char* mode) {
    return OwnedFile(std::fopen(path.c_str(), mode));
}

} // namespace kxquery
