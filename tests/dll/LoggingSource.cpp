/*
 * Ties a log message back to the source statement that writes it, working on the text of a source
 * file rather than parsing it. The file is split into lines once, at construction, and the queries
 * scan those lines for logging calls and string literals. Line numbers given out start at 1, while
 * the stored lines are indexed from 0.
 */
#include "LoggingSource.h"

#include "ProviderHarness.h"

#include <algorithm>

namespace kxtest {
namespace {

const char kLoggingCall[] = "KX_LOG_LINE(";

// The string literals of one line of C++, without their quotes; a comment ends the line.
std::vector<std::string> stringLiterals(const std::string& line) {
    std::vector<std::string> literals;
    // Empty means the scan is outside a literal, which an empty string could not tell from a
    // literal just opened. Slashes are tested only outside, so "a//b" stays whole. A backslash is
    // dropped and the next character kept, so an escaped quote does not close the literal.
    std::optional<std::string> open;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (!open) {
            if (c == '/' && line.compare(at, 2, "//") == 0) {
                break;
            }
            if (c == '"') {
                open.emplace();
            }
        } else if (c == '\\' && at + 1 < line.size()) {
            *open += line[++at];
        } else if (c == '"') {
            literals.push_back(*open);
            open.reset();
        } else {
            *open += c;
        }
    }
    return literals;
}

std::vector<std::string> readLines(const std::string& path) {
    const std::string text = readFile(path);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // Without a further newline, end becomes the text's size, so an unterminated last line is
        // kept: "a\r\nb" gives "a" and "b". A final newline adds no empty line.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// A call split after its first argument has one bracket open and none closed, so it fails here.
bool standsOnItsLine(const std::string& line) {
    const auto opened = std::count(line.begin(), line.end(), '(');
    const auto closed = std::count(line.begin(), line.end(), ')');
    const std::size_t last = line.find_last_not_of(' ');
    return opened == closed && last != std::string::npos && line[last] == ';';
}

} // namespace

LoggingSource::LoggingSource(const std::string& path) : lines_(readLines(path)) {}

std::set<unsigned long> LoggingSource::statementLines() const {
    std::set<unsigned long> statements;
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        if (lines_[index].find(kLoggingCall) != std::string::npos) {
            statements.insert(static_cast<unsigned long>(index + 1));
        }
    }
    return statements;
}

// Picks the longest literal that begins the message. With "load" on one line and "load failed" on
// another, the message "load failed: 5" chooses the second.
std::optional<LoggingSource::Statement>
LoggingSource::statementWriting(const std::string& message) const {
    std::string longest;
    std::vector<std::size_t> holders;
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        for (const std::string& literal : stringLiterals(lines_[index])) {
            if (literal.empty() || message.compare(0, literal.size(), literal) != 0 ||
                literal.size() < longest.size()) {
                continue;
            }
            if (literal.size() > longest.size()) {
                longest = literal;
                holders.clear();
            }
            holders.push_back(index);
        }
    }
    // Two literals of equal length that both begin the message are the same text, so more than one
    // holder makes the source ambiguous; none means nothing matched.
    if (holders.size() != 1) {
        return std::nullopt;
    }
    const unsigned long literalLine = static_cast<unsigned long>(holders.front() + 1);
    for (const unsigned long statement : statementLines()) {
        if (statement >= literalLine) {
            return Statement{statement, longest};
        }
    }
    return std::nullopt;
}

std::vector<unsigned long> LoggingSource::statementsSpanningLines() const {
    std::vector<unsigned long> spanning;
    for (const unsigned long statement : statementLines()) {
        if (!standsOnItsLine(text(statement))) {
            spanning.push_back(statement);
        }
    }
    return spanning;
}

} // namespace kxtest
