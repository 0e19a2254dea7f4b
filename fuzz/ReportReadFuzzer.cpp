// Feeds arbitrary text to the reader that takes a record out of a kxquery --report file for
// --record, --explain --record and --compare. The text may come from anywhere (a mail, an
// editor, a cut-off download): the reader either refuses it with one sentence that names the
// file, on one line of printable ASCII whatever the file holds, or gives a record; it reads nothing
// past the text's end (ASan holds it to that: the input lies in a buffer of exactly its size). A
// record it gives is the record the text's hex digits say, so a report written with that record
// reads back to the same bytes.

#include "tools/kxquery/Failure.h"
#include "tools/kxquery/report/ReportJson.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr char kName[] = "r.json";

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One sentence after the file's name, in printable ASCII: one line, whatever the file holds,
// and nothing a terminal would act on.
bool aSentenceNamingTheFile(const std::string& message) {
    const std::string lead = std::string(kName) + ": ";
    return message.size() > lead.size() && message.compare(0, lead.size(), lead) == 0 &&
           std::all_of(message.begin(), message.end(), [](char character) {
               const auto byte = static_cast<unsigned char>(character);
               return byte >= 0x20 && byte < 0x7f;
           });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kx::KxSystemInfo record{};
    try {
        record = kxquery::recordOfReport(text, kName);
    } catch (const kxquery::Failure& failure) {
        require(aSentenceNamingTheFile(failure.what()));
        return 0;
    }
    kxquery::ReportDocument report;
    report.record = kxquery::RecordPart{0, record};
    std::ostringstream written;
    kxquery::writeReportJson(report, written);
    const kx::KxSystemInfo again = kxquery::recordOfReport(written.str(), kName);
    require(std::memcmp(&again, &record, sizeof record) == 0);
    return 0;
}
