/*
 * Turns a source path, a line number and a message into one log line: "src/a.cpp", 12 and "x" give
 * "a.cpp[12] -> x".
 */
#include "LogLine.h"

namespace kx {

std::string_view sourceBaseName(std::string_view sourcePath) {
    // The result is a view into sourcePath, whose text must outlive it.
    const std::size_t lastSeparator = sourcePath.find_last_of("\\/");
    return lastSeparator == std::string_view::npos ? sourcePath
                                                   : sourcePath.substr(lastSeparator + 1);
}

std::string formatLogLine(std::string_view sourcePath, unsigned long sourceLine,
                          std::string_view message) {
    std::string line(sourceBaseName(sourcePath));
    line += '[';
    line += std::to_string(sourceLine);
    line += "] -> ";
    line += message;
    return line;
}

} // namespace kx
