#include "RecordFile.h"

#include "tools/common/files/OwnedFile.h"
#include "tools/kxquery/Failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kxquery {
namespace {

// The whole length, for the message only: the record itself is read without seeking.
std::string sizeError(const std::string& path, std::FILE* file) {
    const bool measured = std::fseek(file, 0, SEEK_END) == 0;
    const long length = measured ? std::ftell(file) : -1L;
    const std::string size =
        length >= 0 ? std::to_string(length) + " bytes" : std::string("not readable to the end");
    return path + ": " + size + ", a record has " + std::to_string(sizeof(kx::KxSystemInfo));
}

} // namespace

kx::KxSystemInfo readRecordFile(const std::string& path) {
    errno = 0;
    const kxtools::OwnedFile file = kxtools::openFile(path, "rb");
    if (!file) {
        throw Failure(openError(path, "open the record", errno));
    }
    // One byte more than a record, to tell a longer file from an exact one.
    unsigned char contents[sizeof(kx::KxSystemInfo) + 1];
    errno = 0;
    const std::size_t length = std::fread(contents, 1, sizeof contents, file.get());
    if (std::ferror(file.get())) {
        throw Failure(fileError(path, "read the record", errno));
    }
    if (length != sizeof(kx::KxSystemInfo)) {
        throw Failure(sizeError(path, file.get()));
    }
    kx::KxSystemInfo record{};
    std::memcpy(&record, contents, sizeof record);
    return record;
}

} // namespace kxquery
