#include "RecordCapture.h"

#include "Failure.h"
#include "LoadRefusal.h"
#include "discovery/DynamicLibrary.h"
#include "discovery/KXDiscovery.h"
#include "provider/interface/KxSystemInfo.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/report/Elapsed.h"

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
    // A path that cannot be queried counts as no folder, so a target that does not exist yet
    // passes the first check and a missing parent fails the second.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The full path of the loaded library of that file name, as the loader holds it.
std::string loadedPathOf(const std::string& fileName) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            kxtools::wideText(fileName).c_str(), &module)) {
        return std::string();
    }
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return kxtools::utf8Text(path);
}

} // namespace

// Refuses, in plain words, the targets that could never take the file.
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
    // The separator stays on the folder: "C:\a.record" gives "C:\", the root, where "C:" would
    // mean the current folder of that drive.
    const std::string folder = target.substr(0, separator + 1);
    if (!isFolder(kxtools::wideText(folder))) {
        throw Failure(target + ": the folder " + folder + " does not exist");
    }
}

void writeAtomically(const std::string& target, const void* bytes, std::size_t size,
                     const std::string& what) {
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
            throw Failure(fileError(temporary, "write " + what, writeError));
        }
    }
    if (!MoveFileExW(wideTemporary.c_str(), kxtools::wideText(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(wideTemporary.c_str());
        throw Failure(target + ": cannot put " + what +
                      " in place: " + systemMessage(error, target));
    }
}

DiscoveryCall callDiscovery(const std::string& binPath) {
    DiscoveryCall call;
    call.library = binPath + kx::kDiscoveryLibraryName;
    // Loaded as the provider loads it, from the same 8-bit path the provider's setting gives.
    DWORD error = ERROR_SUCCESS;
    const StepClock::time_point loadStart = StepClock::now();
    std::unique_ptr<kx::DynamicLibrary> module =
        kx::DynamicLibrary::load(kxtools::ansiText(call.library), error);
    call.loadMicroseconds = microsecondsSince(loadStart);
    if (!module) {
        call.loadError = error;
        return call;
    }
    call.loadedPath = loadedPathOf(kx::kDiscoveryLibraryName);
    const auto getUpdKxInfo = module->getFunction<kx::GetUpdKxInfoFn>(kx::kDiscoveryEntryName);
    call.exportsEntry = getUpdKxInfo != nullptr;
    if (call.exportsEntry) {
        const StepClock::time_point callStart = StepClock::now();
        call.result = getUpdKxInfo(&call.record);
        call.callMicroseconds = microsecondsSince(callStart);
    }
    const StepClock::time_point unloadStart = StepClock::now();
    module.reset();
    call.unloadMicroseconds = microsecondsSince(unloadStart);
    return call;
}

std::optional<std::string> discoveryProblem(const DiscoveryCall& call) {
    if (call.loadError != 0) {
        return refusedLoadSentence(
            "cannot load the discovery library " + call.library, call.library, call.loadError,
            "check that the bin path names its folder and ends with a backslash");
    }
    if (!call.exportsEntry) {
        return call.library + " exports no " + kx::kDiscoveryEntryName +
               ": it is no discovery library";
    }
    if (*call.result != 0) {
        return std::string(kx::kDiscoveryEntryName) + " failed with error code " +
               std::to_string(static_cast<std::uint32_t>(*call.result));
    }
    return std::nullopt;
}

kx::KxSystemInfo fetchRecord(const std::string& binPath) {
    const DiscoveryCall call = callDiscovery(binPath);
    const std::optional<std::string> problem = discoveryProblem(call);
    if (problem) {
        throw Failure(*problem);
    }
    return call.record;
}

void captureRecord(const std::string& binPath, const std::string& file) {
    checkTarget(file);
    const kx::KxSystemInfo record = fetchRecord(binPath);
    writeAtomically(file, &record, sizeof record, "the record");
}

} // namespace kxquery
