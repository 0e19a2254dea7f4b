// Feeds arbitrary pairs of records through kxquery --explain and --compare, text and JSON, and
// checks what a terminal and a script receive. Input: record A then record B, 448 bytes each,
// zero-padded when shorter; anything after them is ignored.

#include "RecordExplain.h"
#include "RecordJson.h"
#include "RecordText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::array<std::string, 2> kNames = {"a.record", "b.record"};

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Printable ASCII and line ends only: nothing a terminal would act on.
bool safeForATerminal(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char character) {
        const auto byte = static_cast<unsigned char>(character);
        return byte == '\n' || (byte >= 0x20 && byte < 0x7f);
    });
}

bool parses(const std::string& text) {
    return !nlohmann::json::parse(text, nullptr, false).is_discarded();
}

std::string explainText(const kxquery::RecordView& view) {
    std::ostringstream out;
    kxquery::writeRecordText(view, kxquery::kPlainText, out);
    return out.str();
}

std::string explainJson(const kxquery::RecordView& view) {
    std::ostringstream out;
    kxquery::writeRecordJson(view, out);
    return out.str();
}

std::string differenceText(const kxquery::RecordDifference& difference) {
    std::ostringstream out;
    kxquery::writeDifferenceText(difference, kNames, kxquery::kPlainText, out);
    return out.str();
}

std::string differenceJson(const kxquery::RecordDifference& difference) {
    std::ostringstream out;
    kxquery::writeDifferenceJson(difference, kNames, out);
    return out.str();
}

// The fields named, by offset and name, with the entries they are in: the same whichever
// record comes first.
std::vector<std::string> namedFields(const kxquery::RecordDifference& difference) {
    std::vector<std::string> named;
    const kxquery::RecordView& view = difference.records[0];
    for (std::size_t index : difference.fields) {
        named.push_back(std::to_string(view.fields[index].offset));
    }
    for (const kxquery::EntryDifference& entry : difference.entries) {
        named.push_back("entry " + std::to_string(entry.entry) +
                        (entry.statusDiffers ? " status" : ""));
        for (std::size_t index : entry.fields) {
            named.push_back(std::to_string(view.entries[entry.entry].fields[index].offset));
        }
    }
    return named;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<kx::KxSystemInfo, 2> records{};
    for (std::size_t index = 0; index < records.size(); ++index) {
        const std::size_t start = std::min(size, index * sizeof(kx::KxSystemInfo));
        std::memcpy(&records[index], data + start,
                    std::min(size - start, sizeof(kx::KxSystemInfo)));
    }
    const kx::KxSystemInfo& a = records[0];
    const kx::KxSystemInfo& b = records[1];

    const kxquery::RecordView view = kxquery::explainRecord(a);
    require(safeForATerminal(explainText(view)));
    require(parses(explainJson(view)));

    const kxquery::RecordDifference forward = kxquery::compareRecords(a, b);
    require(safeForATerminal(differenceText(forward)));
    require(parses(differenceJson(forward)));
    require(namedFields(forward) == namedFields(kxquery::compareRecords(b, a)));

    const kxquery::RecordDifference same = kxquery::compareRecords(a, a);
    require(same.empty() && differenceText(same).empty());
    return 0;
}
