#include "RecordCapture.h"

#include "DiscoveryNames.h"
#include "DynamicLibrary.h"
#include "OwnedFile.h"

#include <cstdint>

namespace kxquery {
namespace {

// Writes bytes to a temporary file beside target, then renames it into place.
std::string writeAtomically(const std::string& target, const void* bytes, std::size_t size) {
    const std::string temporary = target + ".partial";
    {
        OwnedFile file = openFile(temporary, "wb");
        if (!file) {
            return "cannot create " + temporary;
        }
        const bool written =
            std::fwrite(bytes, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
        // Closed before anything else: Windows deletes no file that is still open.
        const bool closed = std::fclose(file.release()) == 0;
        if (!written || !closed) {
            DeleteFileA(temporary.c_str());
            return "cannot write " + temporary;
        }
    }
    if (!MoveFileExA(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileA(temporary.c_str());
        return "cannot replace " + target + " (error " + std::to_string(error) + ")";
    }
    return std::string();
}

} // namespace

std::string fetchRecord(const std::string& binPath, kx::KxSystemInfo& record) {
    std::string loadError;
    const auto library = kx::DynamicLibrary::load(binPath + kx::kDiscoveryLibraryName, loadError);
    if (!library) {
        return loadError;
    }
    const auto getUpdKxInfo = library->getFunction<kx::GetUpdKxInfoFn>(kx::kDiscoveryEntryName);
    if (getUpdKxInfo == nullptr) {
        return std::string(kx::kDiscoveryLibraryName) + " exports no " + kx::kDiscoveryEntryName;
    }
    record = kx::makeBlankRecord();
    const int result = getUpdKxInfo(&record);
    if (result != 0) {
        return std::string(kx::kDiscoveryEntryName) + " failed with error code " +
               std::to_string(static_cast<std::uint32_t>(result));
    }
    return std::string();
}

std::string captureRecord(const std::string& binPath, const std::string& file) {
    kx::KxSystemInfo record{};
    const std::string error = fetchRecord(binPath, record);
    return error.empty() ? writeAtomically(file, &record, sizeof record) : error;
}

} // namespace kxquery
