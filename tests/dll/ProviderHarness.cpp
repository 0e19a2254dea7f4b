/*
 * Gives the tests their folders, exact file contents, parsed log lines and a loaded provider.
 * Folder names end in a backslash, so callers append a file name directly. A file that cannot be
 * opened or a provider that cannot be loaded throws, which stops a test before it runs on a broken
 * setup.
 */
#include "ProviderHarness.h"

#include "tools/common/ProgramFolder.h"
#include "tools/common/files/OwnedFile.h"

#include <cstdio>
#include <stdexcept>

namespace kxtest {

std::string programFolder() {
    return kxtools::ansiText(kxtools::programFolder());
}

std::string standInFolder() {
    return programFolder() + kxtools::kSampleDiscoveryFolder;
}

std::string fixtureFolder(const std::string& name) {
    return programFolder() + "fixtures\\" + name + "\\";
}

std::string scratchFolder() {
    const std::string folder = programFolder() + "scratch\\";
    // Fails harmlessly on later calls, when the folder is already there.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void writeFile(const std::string& path, const std::string& contents) {
    // Binary mode keeps line ends and record bytes exactly as given.
    const kxtools::OwnedFile file = kxtools::openFile(path, "wb");
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    if (std::fwrite(contents.data(), 1, contents.size(), file.get()) != contents.size()) {
        throw std::runtime_error("short write to " + path);
    }
}

std::string readFile(const std::string& path) {
    const kxtools::OwnedFile file = kxtools::openFile(path, "rb");
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string contents;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
        contents.append(buffer, got);
    }
    return contents;
}

std::string recordBytes(const RecordBuilder& builder) {
    // The explicit size keeps zero bytes, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(builder.bytes()), sizeof(kx::KxSystemInfo));
}

LogLineParts splitLogLine(const std::string& line) {
    const std::size_t open = line.find('[');
    const std::size_t close = line.find("] -> ");
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return {};
    }
    // "A.cpp[12] -> text" gives "A.cpp", "12" and "text"; the 5 is the length of "] -> ".
    return {line.substr(0, open), line.substr(open + 1, close - open - 1), line.substr(close + 5)};
}

bool discoveryLibraryLoaded() {
    // Only looks the module up, without adding a reference that would keep it loaded.
    return GetModuleHandleA("KXFwScan.dll") != nullptr;
}

Provider::Provider() : getValue_(nullptr) {
    std::string errorText;
    module_ = kx::DynamicLibrary::load(programFolder() + kx::kProviderLibraryName, errorText);
    if (!module_) {
        throw std::runtime_error("KXProvider.dll did not load: " + errorText);
    }
    // The pointer stays valid only while module_ keeps the library loaded.
    getValue_ = module_->getFunction<GetValueExport>(kx::kGetValueExportName);
    if (getValue_ == nullptr) {
        throw std::runtime_error("KXProvider.dll exports no TN_GetValue");
    }
}

} // namespace kxtest
