#pragma once

// A C stream closed when its owner goes, on every way out of the function that opened it,
// opened by a UTF-8 name in any language.
//
//     const kxtools::OwnedFile file = kxtools::openFile(path, "wb");
//     if (!file || std::fwrite(bytes, 1, size, file.get()) != size) { ... }

#include <cstdio>
#include <memory>
#include <string>

namespace kxtools {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file at a UTF-8 path in a C mode ("rb", "wb"); null, with errno set, when it
// cannot. On Windows the path goes to the wide API, so names in any language open.
OwnedFile openFile(const std::string& path, const char* mode);

// Why openFile could not open path, read at once after it failed, with error the errno it
// left: "it is a folder, not a file", "another process holds it open (sharing violation)", or
// the C library's words for error. The C library says "Permission denied" for both of the
// first two on Windows, which sends a reader after the file's permissions.
std::string openFailure(const std::string& path, int error);

} // namespace kxtools
