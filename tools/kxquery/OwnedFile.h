#pragma once

// A C stream closed when its owner goes, on every road out of the function that opened it,
// and the words for what went wrong with a file.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace kxquery {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file at a UTF-8 path in a C mode ("rb", "wb"); null, with errno set, when it
// cannot. On Windows the path goes to the wide API, so names in any language open.
OwnedFile openFile(const std::string& path, const char* mode);

// "<path>: cannot <doing>: <the C library's words for error>", e.g.
// "a.record: cannot open the record: No such file or directory".
std::string fileError(const std::string& path, std::string_view doing, int error);

} // namespace kxquery
