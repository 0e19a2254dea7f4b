#include "RecordFile.h"

#include "tools/common/files/OwnedFile.h"
#include "tools/kxquery/Failure.h"
#include "tools/kxquery/report/ReportJson.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {
namespace {

// Far more than any report, whose record's explanation makes most of it.
constexpr std::size_t kLargestReport = std::size_t{4} * 1024 * 1024;

// The whole length, for the message only: the record itself is read without seeking.
std::string sizeError(const std::string& path, std::FILE* file) {
    const bool measured = std::fseek(file, 0, SEEK_END) == 0;
    const long length = measured ? std::ftell(file) : -1L;
    const std::string size =
        length >= 0 ? std::to_string(length) + " bytes" : std::string("not readable to the end");
    return path + ": " + size + ", a record has " + std::to_string(sizeof(kx::KxSystemInfo));
}

} // namespace

RecordSource readRecordSource(const std::string& path) {
    errno = 0;
    const kxtools::OwnedFile file = kxtools::openFile(path, "rb");
    if (!file) {
        throw Failure(openError(path, "open the record", errno));
    }
    // One byte more than the largest report, to tell a longer file from one that fits.
    std::vector<char> contents(kLargestReport + 1);
    errno = 0;
    const std::size_t length = std::fread(contents.data(), 1, contents.size(), file.get());
    if (std::ferror(file.get())) {
        throw Failure(fileError(path, "read the record", errno));
    }
    const std::string_view bytes(contents.data(), length);
    if (length == sizeof(kx::KxSystemInfo)) {
        kx::KxSystemInfo record{};
        std::memcpy(&record, contents.data(), sizeof record);
        return {record, false};
    }
    if (length <= kLargestReport && looksLikeReport(bytes)) {
        return {recordOfReport(bytes, path), true};
    }
    throw Failure(sizeError(path, file.get()));
}

kx::KxSystemInfo readRecordFile(const std::string& path) {
    return readRecordSource(path).record;
}

} // namespace kxquery
