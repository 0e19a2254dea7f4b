#pragma once

// kxquery --report's document as JSON, the "report" that kxquery.schema.json describes member
// by member, and the record read back out of one for --record, --explain --record and
// --compare.

#include "ReportDocument.h"
#include "provider/interface/KxSystemInfo.h"

#include <ostream>
#include <string>
#include <string_view>

namespace kxquery {

void writeReportJson(const ReportDocument& report, std::ostream& out);

// Whether the file's bytes are meant as a report rather than a captured record: JSON, which
// starts with "{" after any white space. A record of 448 bytes is a record whatever it holds.
bool looksLikeReport(std::string_view bytes);

// The record a report holds. Throws Failure, with a sentence that starts with path, for text
// that is no kxquery report, a report of another version, and a report without a record to
// replay: its discovery library never filled one, which the sentence says.
kx::KxSystemInfo recordOfReport(std::string_view text, const std::string& path);

} // namespace kxquery
