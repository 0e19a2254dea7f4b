#pragma once

// kxquery --explain --json and --compare --json: a record and the difference between two as
// JSON with a fixed structure for scripts, the one kxquery.schema.json describes member by
// member. Bytes that are not valid UTF-8 become U+FFFD, so the output is always valid JSON.

#include "JsonWriter.h"
#include "RecordExplain.h"

#include <array>
#include <ostream>
#include <string>

namespace kxquery {

// The EXPLAIN document: {"fields": [FIELD...], "components": [...]}.
void writeRecordJson(const RecordView& record, std::ostream& out);

// The same object as a value in a document the caller writes, without the final line end.
void writeRecordJson(const RecordView& record, JsonWriter& json);

// The COMPARE document: {"equal", "files": [NAME, NAME], "fields": [CHANGE...], ...}.
void writeDifferenceJson(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, std::ostream& out);

} // namespace kxquery
