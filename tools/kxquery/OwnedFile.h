#pragma once

// A C stream closed when its owner goes, on every road out of the function that opened it.

#include <cstdio>
#include <memory>
#include <string>

namespace kxquery {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

inline OwnedFile openFile(const std::string& path, const char* mode) {
    return OwnedFile(std::fopen(path.c_str(), mode));
}

} // namespace kxquery
