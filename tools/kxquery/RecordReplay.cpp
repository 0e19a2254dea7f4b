#include "RecordReplay.h"

#include "Failure.h"
#include "discovery/KXDiscovery.h"
#include "provider/interface/KxSystemInfo.h"
#include "standins/kxfwscan/KXFwScanControl.h"
#include "tools/common/FullPath.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/common/text/WideText.h"
#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/record/RecordFile.h"

#include <windows.h>

#include <cstdio>

namespace kxquery {
namespace {

// Windows compares file names without regard to case.
bool sameFile(const std::string& first, const std::string& second) {
    const std::wstring a = kxtools::fullWidePath(first);
    const std::wstring b = kxtools::fullWidePath(second);
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The record written to a new file in the temporary folder, for the stand-in to read.
std::wstring temporaryRecord(const kx::KxSystemInfo& record) {
    std::wstring folder(MAX_PATH + 1, L'\0');
    folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
    std::wstring file(MAX_PATH + 1, L'\0');
    if (folder.empty() || GetTempFileNameW(folder.c_str(), L"kxq", 0, file.data()) == 0) {
        throw Failure("cannot create a temporary file for the report's record: " +
                      systemMessage(GetLastError(), "the temporary folder"));
    }
    file.resize(file.find(L'\0'));
    kxtools::OwnedFile written = kxtools::openFile(kxtools::utf8Text(file), "wb");
    const bool whole = written &&
                       std::fwrite(&record, 1, sizeof record, written.get()) == sizeof record &&
                       std::fflush(written.get()) == 0;
    written.reset(); // closed first: Windows deletes no file that is still open
    if (!whole) {
        DeleteFileW(file.c_str());
        throw Failure("cannot write the report's record to the temporary file " +
                      kxtools::utf8Text(file));
    }
    return file;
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

ReplayedRecord::~ReplayedRecord() {
    if (!temporary_.empty()) {
        DeleteFileW(temporary_.c_str());
    }
}

std::unique_ptr<ReplayedRecord> replayRecord(const std::string& record) {
    if (record.empty()) {
        return nullptr;
    }
    const RecordSource source = readRecordSource(record);
    auto replayed = std::make_unique<ReplayedRecord>();
    std::wstring replayedFile = kxtools::wideText(record);
    if (source.fromReport) {
        replayedFile = temporaryRecord(source.record);
        replayed = std::make_unique<ReplayedRecord>(replayedFile);
    }
    SetEnvironmentVariableW(kxtools::wideText(KXFWSCAN_RECORD_VARIABLE).c_str(),
                            replayedFile.c_str());
    return replayed;
}

} // namespace kxquery
