#pragma once

// The logging statements of the source file that writes the provider's log lines, read from the
// file itself: the tests hold the line numbers the DLL logs to the source, not to numbers of
// their own.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kxtest {

class LoggingSource {
public:
    // Reads the file; throws when it cannot.
    explicit LoggingSource(const std::string& path);

    // The line numbers (from 1) of the logging statements: the lines that call KX_LOG_LINE.
    std::set<unsigned long> statementLines() const;

    struct Statement {
        unsigned long line;
        // The fixed text its message begins with.
        std::string literal;
    };

    // The statement that writes message: the first logging statement at or after the line
    // holding the longest string literal that begins message. None when no literal begins it,
    // or when two lines hold that literal.
    std::optional<Statement> statementWriting(const std::string& message) const;

    // The statements that do not stand on one line of their own: their parentheses do not
    // close on it, or it does not end the statement.
    std::vector<unsigned long> statementsSpanningLines() const;

    const std::string& text(unsigned long line) const { return lines_.at(line - 1); }

private:
    std::vector<std::string> lines_;
};

} // namespace kxtest
