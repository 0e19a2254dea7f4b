#include "RecordCommands.h"

#include "Failure.h"
#include "RecordCapture.h"
#include "provider/interface/KxSystemInfo.h"
#include "tools/kxquery/console/WindowsText.h"
#include "tools/kxquery/record/RecordExplain.h"
#include "tools/kxquery/record/RecordFile.h"
#include "tools/kxquery/record/RecordJson.h"
#include "tools/kxquery/record/RecordText.h"

#include <sstream>

namespace kxquery {
namespace {

const Palette& paletteFor(const RecordOutput& output) {
    return output.colour ? kAnsiColours : kPlainText;
}

// Whole or not at all: the text is built before the first byte goes out.
void writeAll(const std::ostringstream& text) {
    writeStandardOutput(text.str());
}

} // namespace

int runExplain(const std::string& binPath, const std::string& recordFile,
               const RecordOutput& output) {
    // A record file takes precedence; with an empty name the discovery library is loaded and asked
    // instead.
    const kx::KxSystemInfo record =
        recordFile.empty() ? fetchRecord(binPath) : readRecordFile(recordFile);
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
    // Braced initializers run left to right, so if both files are bad the first one is reported.
    const std::array<kx::KxSystemInfo, 2> records{readRecordFile(files[0]),
                                                  readRecordFile(files[1])};
    const RecordDifference difference = compareRecords(records[0], records[1]);
    std::ostringstream text;
    if (output.json) {
        writeDifferenceJson(difference, files, text);
    } else {
        writeDifferenceText(difference, files, paletteFor(output), text);
    }
    writeAll(text);
    // The status depends on the difference alone and is the same for text and JSON.
    return difference.empty() ? kSucceeded : kRecordsDiffer;
}

} // namespace kxquery
