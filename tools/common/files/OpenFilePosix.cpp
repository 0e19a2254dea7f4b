#include "OwnedFile.h"

#include <cerrno>
#include <cstring>

namespace kxtools {

OwnedFile openFile(const std::string& path, const char* mode) {
    return OwnedFile(std::fopen(path.c_str(), mode));
}

// POSIX opens a folder for reading, and refuses to write one with EISDIR; it has no sharing
// modes to violate.
std::string openFailure(const std::string&, int error) {
    return error == EISDIR ? "it is a folder, not a file" : std::strerror(error);
}

} // namespace kxtools
