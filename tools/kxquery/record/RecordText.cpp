#include "RecordText.h"

#include "EntryStatus.h"
#include "tools/kxquery/console/ByteText.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace kxquery {
namespace {

constexpr std::size_t kBytesPerRow = 16;
constexpr std::size_t kHexWidth = 3 * kBytesPerRow - 1;
constexpr std::size_t kOffsetWidth = 6;
constexpr std::size_t kWidthWidth = 5;
constexpr std::size_t kNameWidth = 24;
constexpr std::string_view kSideMarks[2] = {"- ", "+ "};
constexpr std::string_view kNotRead = "not read";
constexpr std::string_view kChangeMark = "^^";

// A piece of a line with its width on screen, to which escape sequences add nothing.
struct Cell {
    std::string text;
    std::size_t visible = 0;
};

// The bytes column and the annotation column of one output line.
struct Line {
    Cell bytes;
    std::string annotation;
};

std::string padLeft(const std::string& text, std::size_t width) {
    return std::string(width - std::min(width, text.size()), ' ') + text;
}

std::string padRight(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

// The offset, width and name columns, or as many blanks.
std::string leadColumns(std::size_t offset, std::size_t width, std::string_view name) {
    return padLeft(std::to_string(offset), kOffsetWidth) + "  " +
           padLeft(std::to_string(width), kWidthWidth) + "  " +
           padRight(std::string(name), kNameWidth) + "  ";
}

const std::string& blankLead() {
    static const std::string blanks(kOffsetWidth + kWidthWidth + kNameWidth + 6, ' ');
    return blanks;
}

// The bytes in rows of sixteen; those that differ from the other side's are set in colour.
std::vector<Cell> hexRows(const std::vector<unsigned char>& bytes,
                          const std::vector<unsigned char>* other, std::string_view colour,
                          std::string_view reset) {
    std::vector<Cell> rows;
    for (std::size_t start = 0; start < bytes.size(); start += kBytesPerRow) {
        const std::size_t end = std::min(bytes.size(), start + kBytesPerRow);
        Cell row{std::string(), 3 * (end - start) - 1};
        row.text.reserve(row.visible + (end - start) * (colour.size() + reset.size()));
        for (std::size_t index = start; index < end; ++index) {
            const bool changed = other != nullptr && (*other)[index] != bytes[index];
            row.text += index == start ? "" : " ";
            row.text += changed ? colour : "";
            appendHexByte(row.text, bytes[index]);
            row.text += changed ? reset : "";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// A long run of zero bytes says nothing more in full.
std::vector<Cell> explainedBytes(const FieldView& field) {
    const bool allZero = std::all_of(field.bytes.begin(), field.bytes.end(),
                                     [](unsigned char byte) { return byte == 0; });
    if (allZero && field.width > kBytesPerRow) {
        std::string text = "(" + std::to_string(field.width) + " zero bytes)";
        const std::size_t visible = text.size();
        return {Cell{std::move(text), visible}};
    }
    return hexRows(field.bytes, nullptr, "", "");
}

// KEY=VALUE with the value's bytes escaped: they come from a customer's machine, and none of
// them may move the cursor, end the line or change the terminal's colours.
std::string keyedText(const KeyedValue& answer) {
    return answer.key + '=' + escapedText(answer.value);
}

std::vector<std::string> annotations(const FieldView& field) {
    std::vector<std::string> lines;
    if (field.answer) {
        lines.push_back(keyedText(*field.answer));
    } else if (!field.read) {
        lines.emplace_back(kNotRead);
    }
    if (!field.note.empty()) {
        lines.emplace_back(field.note);
    }
    return lines;
}

// The first line carries lead, the others blanks; a line without annotation ends at its bytes.
void writeLines(const std::string& lead, const std::vector<Line>& lines, std::size_t bytesWidth,
                std::string_view colour, std::string_view reset, std::ostream& out) {
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        out << colour << (index == 0 ? lead : blankLead()) << line.bytes.text;
        if (!line.annotation.empty()) {
            const std::size_t blanks = bytesWidth - std::min(bytesWidth, line.bytes.visible) + 2;
            std::fill_n(std::ostreambuf_iterator<char>(out), blanks, ' ');
            out << line.annotation;
        }
        out << reset << '\n';
    }
}

void writeField(const FieldView& field, const Palette& palette, std::ostream& out) {
    const std::vector<Cell> bytes = explainedBytes(field);
    const std::vector<std::string> notes = annotations(field);
    std::vector<Line> lines(std::max(bytes.size(), notes.size()));
    for (std::size_t index = 0; index < lines.size(); ++index) {
        lines[index].bytes = index < bytes.size() ? bytes[index] : Cell();
        lines[index].annotation = index < notes.size() ? notes[index] : std::string();
    }
    const bool dim = !field.read && !palette.unread.empty();
    writeLines(leadColumns(field.offset, field.width, field.name), lines, kHexWidth,
               dim ? palette.unread : "", dim ? palette.reset : "", out);
}

std::string describeCode(const EntryView& entry) {
    const std::vector<unsigned char> code(entry.code.begin(), entry.code.end());
    return "code \"" + printableCode(entry.code) + "\" (" + hexString(code, " ") +
           "): " + entry.note;
}

std::string entryTitle(const EntryView& entry) {
    return "entry " + std::to_string(entry.index) + " at " + std::to_string(entry.offset);
}

// What one record holds in a changed field: its bytes, marked where the other's differ.
std::vector<Line> sideLines(const FieldView& field, const FieldView& other, std::size_t side,
                            const Palette& palette) {
    const std::string_view colour = side == 0 ? palette.removed : palette.added;
    std::vector<Line> lines;
    for (const Cell& row : hexRows(field.bytes, &other.bytes, colour, palette.reset)) {
        const std::string_view mark = lines.empty() ? kSideMarks[side] : "  ";
        lines.push_back({Cell{std::string(mark) + row.text, mark.size() + row.visible}, ""});
    }
    lines.front().annotation = field.answer ? keyedText(*field.answer) : "";
    return lines;
}

// "^^" under each byte of one row that differs from the other side's, without trailing blanks;
// empty where none does.
std::string changeMarks(const std::vector<unsigned char>& bytes,
                        const std::vector<unsigned char>& other, std::size_t start) {
    std::string marks;
    for (std::size_t index = start; index < std::min(bytes.size(), start + kBytesPerRow); ++index) {
        if (bytes[index] != other[index]) {
            marks.resize(3 * (index - start), ' ');
            marks += kChangeMark;
        }
    }
    return marks;
}

// "byte 69 differs", "bytes 12-14, 200 differ": the offsets in runs.
std::string offsetsText(const std::vector<std::size_t>& offsets) {
    std::string runs;
    for (std::size_t first = 0, last = 0; first < offsets.size(); first = ++last) {
        while (last + 1 < offsets.size() && offsets[last + 1] == offsets[last] + 1) {
            ++last;
        }
        runs += runs.empty() ? "" : ", ";
        runs += std::to_string(offsets[first]);
        runs += last > first ? "-" + std::to_string(offsets[last]) : "";
    }
    return offsets.size() == 1 ? "byte " + runs + " differs" : "bytes " + runs + " differ";
}

// Both sides, then, under each row of the second that holds a change, a line of marks: what
// changed shows in a pipe too, where there is no colour. The first such line names the offsets.
void writeChange(const FieldView& first, const FieldView& second, const Palette& palette,
                 std::ostream& out) {
    std::vector<Line> lines = sideLines(first, second, 0, palette);
    std::vector<Line> added = sideLines(second, first, 1, palette);
    std::string offsets = offsetsText(differingOffsets(first, second));
    for (std::size_t row = 0; row < added.size(); ++row) {
        lines.push_back(std::move(added[row]));
        const std::string marks = changeMarks(second.bytes, first.bytes, row * kBytesPerRow);
        if (!marks.empty()) {
            const std::string indent(kSideMarks[1].size(), ' ');
            lines.push_back({Cell{indent + marks, indent.size() + marks.size()},
                             std::exchange(offsets, std::string())});
        }
    }
    writeLines(leadColumns(first.offset, first.width, first.name), lines,
               kSideMarks[0].size() + kHexWidth, "", "", out);
}

} // namespace

void writeRecordText(const RecordView& record, const Palette& palette, std::ostream& out) {
    out << padRight("offset", kOffsetWidth) << "  " << padLeft("width", kWidthWidth) << "  "
        << padRight("field", kNameWidth) << "  bytes\n";
    for (const FieldView& field : record.fields) {
        writeField(field, palette, out);
    }
    for (const EntryView& entry : record.entries) {
        out << '\n' << entryTitle(entry) << ", " << describeCode(entry) << '\n';
        if (entry.status == EntryStatus::Empty) {
            continue;
        }
        for (const FieldView& field : entry.fields) {
            writeField(field, palette, out);
        }
    }
}

void writeDifferenceText(const RecordDifference& difference,
                         const std::array<std::string, 2>& names, const Palette& palette,
                         std::ostream& out) {
    if (difference.empty()) {
        return;
    }
    out << "--- " << names[0] << "\n+++ " << names[1] << '\n';
    const RecordView& first = difference.records[0];
    const RecordView& second = difference.records[1];
    for (std::size_t index : difference.fields) {
        writeChange(first.fields[index], second.fields[index], palette, out);
    }
    for (const EntryDifference& entry : difference.entries) {
        const EntryView& entryA = first.entries[entry.entry];
        const EntryView& entryB = second.entries[entry.entry];
        if (entry.statusDiffers) {
            out << entryTitle(entryA) << '\n'
                << "  " << kSideMarks[0] << describeCode(entryA) << '\n'
                << "  " << kSideMarks[1] << describeCode(entryB) << '\n';
        } else {
            out << entryTitle(entryA) << ", " << describeCode(entryA) << '\n';
        }
        for (std::size_t index : entry.fields) {
            writeChange(entryA.fields[index], entryB.fields[index], palette, out);
        }
    }
}

} // namespace kxquery
