#include "RecordReplay.h"

#include "Failure.h"
#include "discovery/DiscoveryNames.h"
#include "standins/kxfwscan/KXFwScanControl.h"
#include "tools/common/FullPath.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/files/WideText.h"
#include "tools/kxquery/record/RecordFile.h"

#include <windows.h>

namespace kxquery {
namespace {

// Windows compares file names without regard to case.
bool sameFile(const std::string& first, const std::string& second) {
    const std::wstring a = kxtools::fullWidePath(first);
    const std::wstring b = kxtools::fullWidePath(second);
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

void requireStandinForReplay(const std::string& binPath, const std::string& record) {
    const std::string standin =
        kxtools::programFolder() + kxtools::kSampleDiscoveryFolder + kx::kDiscoveryLibraryName;
    const std::string named = binPath + kx::kDiscoveryLibraryName;
    if (record.empty() || sameFile(named, standin)) {
        return;
    }
    throw Failure("--record replays the record only through the stand-in discovery library " +
                  standin + ", and --bin-path names another, " + named +
                  ", which would answer with its own machine's values: leave out --bin-path, "
                  "or leave out --record to ask that library");
}

std::optional<std::string> recordFromEnvironment(const std::string& record) {
    const std::wstring name = kxtools::wideText(KXFWSCAN_RECORD_VARIABLE);
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (!record.empty() || size <= 1) {
        return std::nullopt;
    }
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), size));
    return kxtools::utf8Text(value);
}

void replayRecord(const std::string& record) {
    if (record.empty()) {
        return;
    }
    readRecordFile(record);
    SetEnvironmentVariableW(kxtools::wideText(KXFWSCAN_RECORD_VARIABLE).c_str(),
                            kxtools::wideText(record).c_str());
}

} // namespace kxquery
