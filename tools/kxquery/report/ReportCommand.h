#pragma once

// kxquery --report FILE: one JSON document with everything support asks for, written whatever
// state the machine is in. Every step that fails is written down and the next is tried; only a
// report that cannot be written ends the run with a Failure (exit status 2).

#include <optional>
#include <string>

namespace kxquery {

struct ReportRequest {
    std::optional<std::string> binPath; // none for --no-bin-path
    std::string provider;
    std::string file; // where the report goes, UTF-8
};

// Writes the report atomically, as --capture writes a record, and says where and how large on
// standard error; 0 whatever the report holds.
int runReport(const ReportRequest& request);

} // namespace kxquery
