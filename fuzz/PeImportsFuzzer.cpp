// Feeds arbitrary files through kxquery's PE import reader, which reads providers from anywhere
// before loading them: it may refuse a file, but never reads past it (ASan), and what it gives
// holds to its own limits. Input: the file's bytes.

#include "tools/kxquery/image/PeImports.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// As the reader bounds them: more would be no real image.
constexpr std::size_t kMaxImports = 1024;
constexpr std::size_t kMaxNameLength = 260;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> image(data, data + size);
    const auto imports = kxquery::importedLibraries(image);
    if (!imports) {
        return 0;
    }
    require(imports->size() <= kMaxImports);
    for (const std::string& name : *imports) {
        require(name.size() <= kMaxNameLength && name.find('\0') == std::string::npos);
    }
    return 0;
}
