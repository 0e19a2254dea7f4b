#pragma once

// What ends a kxquery run early: one line for standard error, or a line and the lines that
// explain it, and the exit status it stands for. Whoever finds the failure throws it; main catches
// it once, prints "kxquery: " and the message, and exits with the status. Every layer between
// simply returns its value.
//
//     const kxtools::OwnedFile file = kxtools::openFile(path, "rb");
//     if (!file) {
//         throw Failure(path + ": cannot open the record: " + reason);  // exit 2
//     }
//
//     try { return run(options); }
//     catch (const Failure& failure) { return reportFailure(failure, std::cerr); }

#include "tools/common/files/OwnedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery {

// kxquery's exit statuses: each means one thing in every mode.
constexpr int kSucceeded = 0;      // every key answered, a record explained, records equal
constexpr int kSomeUnanswered = 1; // some key has no value
constexpr int kRecordsDiffer = 1;  // --compare: the two records differ
// Usage, a file, the stand-in host services, the provider or the discovery chain failed; for
// --report, only that the report could not be written.
constexpr int kFailed = 2;

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, int status = kFailed)
        : std::runtime_error(message), status_(status) {}

    int status() const noexcept { return status_; }

private:
    int status_;
};

// The failure's lines, as reportFailure writes them and --json carries them.
inline std::vector<std::string> messageLines(const Failure& failure) {
    const std::string message = failure.what();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= message.size();) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        lines.push_back(message.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Writes each of the failure's lines after "kxquery: " and gives the exit status it stands
// for.
inline int reportFailure(const Failure& failure, std::ostream& err) {
    for (const std::string& line : messageLines(failure)) {
        err << "kxquery: " << line << '\n';
    }
    return failure.status();
}

// The words for what went wrong with one of kxquery's files:
// "<path>: cannot <doing>: <the C library's words for error>", e.g.
// "a.record: cannot open the record: No such file or directory".
inline std::string fileError(const std::string& path, std::string_view doing, int error) {
    return path + ": cannot " + std::string(doing) + ": " + std::strerror(error);
}

// The same for a file that kxtools::openFile could not open, read at once after it failed, in
// the words of kxtools::openFailure: "a.record: cannot open the record: another process holds
// it open (sharing violation)".
inline std::string openError(const std::string& path, std::string_view doing, int error) {
    return path + ": cannot " + std::string(doing) + ": " + kxtools::openFailure(path, error);
}

} // namespace kxquery
