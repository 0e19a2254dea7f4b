#include "RecordCapture.h"

#include "Failure.h"
#include "LoadRefusal.h"
#include "discovery/DiscoveryNames.h"
#include "discovery/DynamicLibrary.h"
#include "provider/interface/KxSystemInfo.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/common/files/WideText.h"
#include "tools/kxquery/console/WindowsText.h"

#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace kxquery {
namespace {

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Refuses, in plain words, the targets that could never take the record.
void checkTarget(const std::string& target) {
    if (target.empty()) {
        throw Failure("the file name is empty");
    }
    if (isFolder(kxtools::wideText(target))) {
        throw Failure(target + " is a folder: name a file in it");
    }
    const std::size_t separator = target.find_last_of("\\/");
    if (separator == std::string::npos) {
        return; // in the current folder
    }
    const std::string folder = target.substr(0, separator + 1);
    if (!isFolder(kxtools::wideText(folder))) {
        throw Failure(target + ": the folder " + folder + " does not exist");
    }
}

// Writes bytes to a temporary file beside target, then renames it into place.
void writeAtomically(const std::string& target, const void* bytes, std::size_t size) {
    const std::string temporary = target + ".partial";
    const std::wstring wideTemporary = kxtools::wideText(temporary);
    {
        errno = 0;
        kxtools::OwnedFile file = kxtools::openFile(temporary, "wb");
        if (!file) {
            throw Failure(openError(temporary, "create the temporary file", errno));
        }
        errno = 0;
        const bool written =
            std::fwrite(bytes, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
        const int writeError = errno;
        // Closed before anything else: Windows deletes no file that is still open.
        const bool closed = std::fclose(file.release()) == 0;
        if (!written || !closed) {
            DeleteFileW(wideTemporary.c_str());
            throw Failure(fileError(temporary, "write the record", writeError));
        }
    }
    if (!MoveFileExW(wideTemporary.c_str(), kxtools::wideText(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(wideTemporary.c_str());
        throw Failure(target + ": cannot put the record in place: " + systemMessage(error, target));
    }
}

} // namespace

kx::KxSystemInfo fetchRecord(const std::string& binPath) {
    const std::string library = binPath + kx::kDiscoveryLibraryName;
    // Loaded as the provider loads it, from the same 8-bit path the provider's setting gives.
    DWORD error = ERROR_SUCCESS;
    const std::unique_ptr<kx::DynamicLibrary> module =
        kx::DynamicLibrary::load(kxtools::ansiText(library), error);
    if (!module) {
        throw Failure(refusedLoadSentence(
            "cannot load the discovery library " + library, library, error,
            "check that the bin path names its folder and ends with a backslash"));
    }
    const auto getUpdKxInfo = module->getFunction<kx::GetUpdKxInfoFn>(kx::kDiscoveryEntryName);
    if (getUpdKxInfo == nullptr) {
        throw Failure(library + " exports no " + kx::kDiscoveryEntryName +
                      ": it is no discovery library");
    }
    kx::KxSystemInfo record = kx::makeBlankRecord();
    const int result = getUpdKxInfo(&record);
    if (result != 0) {
        throw Failure(std::string(kx::kDiscoveryEntryName) + " failed with error code " +
                      std::to_string(static_cast<std::uint32_t>(result)));
    }
    return record;
}

void captureRecord(const std::string& binPath, const std::string& file) {
    checkTarget(file);
    const kx::KxSystemInfo record = fetchRecord(binPath);
    writeAtomically(file, &record, sizeof record);
}

} // namespace kxquery
