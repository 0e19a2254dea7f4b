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

#include "ExitStatus.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>

namespace kxquery {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, int status = kFailed)
        : std::runtime_error(message), status_(status) {}

    int status() const noexcept { return status_; }

private:
    int status_;
};

// Writes each of the failure's lines after "kxquery: " and gives the exit status it stands
// for.
inline int reportFailure(const Failure& failure, std::ostream& err) {
    const std::string message = failure.what();
    for (std::size_t start = 0; start <= message.size();) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        err << "kxquery: " << message.substr(start, end - start) << '\n';
        start = end + 1;
    }
    return failure.status();
}

} // namespace kxquery
