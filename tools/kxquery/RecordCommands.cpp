#include "RecordCommands.h"

#include "ExitStatus.h"
#include "RecordCapture.h"
#include "RecordFile.h"
#include "RecordReport.h"

#include <windows.h>

#include <iostream>
#include <sstream>

namespace kxquery {
namespace {

// Whether standard output is a console that shows escape sequences as colour; a pipe or a
// file never is. Consoles that can are switched to it.
bool consoleShowsColour() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) {
        return false;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

const Palette& paletteFor(const RecordOutput& output) {
    return output.colour && !output.json && consoleShowsColour() ? kAnsiColours : kPlainText;
}

// Whole or not at all: the text is built before the first byte goes out.
void writeAll(const std::ostringstream& text) {
    std::cout << text.str() << std::flush;
}

} // namespace

int runExplain(const std::string& binPath, const std::string& recordFile,
               const RecordOutput& output) {
    kx::KxSystemInfo record{};
    const std::string error =
        recordFile.empty() ? fetchRecord(binPath, record) : readRecordFile(recordFile, record);
    if (!error.empty()) {
        std::cerr << "kxquery: cannot explain the record: " << error << '\n';
        return kFailed;
    }
    const RecordView view = explainRecord(record);
    std::ostringstream text;
    if (output.json) {
        writeRecordJson(view, text);
    } else {
        writeRecordText(view, paletteFor(output), text);
    }
    writeAll(text);
    return kSucceeded;
}

int runCompare(const std::array<std::string, 2>& files, const RecordOutput& output) {
    std::array<kx::KxSystemInfo, 2> records{};
    for (std::size_t index = 0; index < files.size(); ++index) {
        const std::string error = readRecordFile(files[index], records[index]);
        if (!error.empty()) {
            std::cerr << "kxquery: cannot compare: " << error << '\n';
            return kFailed;
        }
    }
    const RecordDifference difference = compareRecords(records[0], records[1]);
    std::ostringstream text;
    if (output.json) {
        writeDifferenceJson(difference, files, text);
    } else {
        writeDifferenceText(difference, files, paletteFor(output), text);
    }
    writeAll(text);
    return difference.empty() ? kSucceeded : kRecordsDiffer;
}

} // namespace kxquery
