/*
 * Renders explained records and comparisons as text and as JSON and checks the output down to
 * columns, escapes and member names. One crafted record feeds most tests: helpers turn it, or it
 * and a changed copy, into a report string with a chosen palette, and the text is split into lines
 * or the JSON parsed back. Expected rows are literal, so a change of column widths, wording or row
 * length in the writers has to be made here too. The tests build their records afresh and do not
 * depend on each other.
 */
#include "tools/kxquery/record/RecordJson.h"
#include "tools/kxquery/record/RecordText.h"

#include "tests/support/ComparisonPairs.h"
#include "tests/support/RecordBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kxtest::EntryField;
using kxtest::Field;
using kxtest::RecordBuilder;
using kxtest::Reserved;

// Stand for the two file names in a comparison: the text shows them after --- and +++, the JSON in
// "files", in the order in which the records were compared.
const std::array<std::string, 2> kNames = {"a.record", "b.record"};

// On zeros, so that the few bytes set stand out in the expected texts; three of them in a
// range the provider does not read.
RecordBuilder crafted() {
    // The entries cover four statuses in one record: entry 0 is selected, entry 1 is shadowed by
    // it, entry 2 has the misspelled code WCOD, and entry 3, left unset, is empty. The three 0xee
    // bytes start 6 into the reserved range at 134, so they are bytes 140 to 142. Blank is not
    // zero throughout: the size field still holds c0 01 00 00, which is 448.
    return RecordBuilder::blank()
        .setVersion(Field::FirmwareVersion, 1, 2, 3, 4)
        .set(Field::Capabilities, 7)
        .setReserved(Reserved::At134, 6, "\xee\xee\xee")
        .putEntry(0, "LOCL", 9, 5, 1, 2, 3, 4)
        .putEntry(1, "LOCL", 10, 6, 1, 2, 3, 4)
        .putEntry(2, "WCOD", 11, 7, 1, 2, 3, 4);
}

// Splits at line breaks. A final line break adds no empty element, so back() is the last printed
// line, and an empty report gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

// The palette decides only about colour, so passing kPlainText gives text that can be compared
// with literals.
std::string explainText(const RecordBuilder& builder, const kxquery::Palette& palette) {
    std::ostringstream out;
    kxquery::writeRecordText(kxquery::explainRecord(builder.record()), palette, out);
    return out.str();
}

// first is the side marked - and named a.record, second the side marked + and named b.record.
std::string differenceText(const RecordBuilder& first, const RecordBuilder& second,
                           const kxquery::Palette& palette) {
    std::ostringstream out;
    kxquery::writeDifferenceText(kxquery::compareRecords(first.record(), second.record()), kNames,
                                 palette, out);
    return out.str();
}

// Compares whole lines, so a wrong column, a missing blank or extra text after the value makes the
// line count as missing.
bool contains(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

TEST(RecordReport, ExplainTextShowsOffsetsBytesAndValues) {
    const std::vector<std::string> text = lines(explainText(crafted(), kxquery::kPlainText));
    // The lines are looked up one by one, so their order here does not matter, apart from the last
    // one. They show the forms a field can take: 16 bytes to a row, further rows indented to the
    // byte column (the 122 bytes at 134 end in a row of 10), and a 32-byte field of zeros folded
    // into a short remark, while 16 zero bytes are written out.
    const char* expected[] = {
        "offset  width  field                     bytes",
        "     0      4  size                      c0 01 00 00                                      "
        "not read",
        "     8      8  firmwareVersion           01 00 02 00 03 00 04 00                          "
        "KX_System.FWVersion=1.2.3.4",
        "    68      4  capabilities              07 00 00 00                                      "
        "KX_System.Capabilities=7",
        "   134    122  reserved134               00 00 00 00 00 00 ee ee ee 00 00 00 00 00 00 00  "
        "not read",
        "                                         00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
        "                                         00 00 00 00 00 00 00 00 00 00",
        "    76     16  reserved76                00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  "
        "not read",
        "   108     16  oemId                     00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  "
        "KX_System.OEMId=00000000-0000-0000-0000-000000000000",
        "    32     32  systemManufacturer        (32 zero bytes)                                  "
        "KX_System.SystemManufacturer=",
        "entry 0 at 256, code \"LOCL\" (4c 4f 43 4c): selected by the .LOCL. keys",
        "   256      4  code                      4c 4f 43 4c",
        "   260      4  flags                     09 00 00 00                                      "
        "KX_System.Firmware.LOCL.Flags=9",
        "   288     16  reserved32                00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  "
        "not read",
        "entry 1 at 304, code \"LOCL\" (4c 4f 43 4c): not selected: entry 0 has the same code",
        "   308      4  flags                     0a 00 00 00                                      "
        "not read",
        "entry 2 at 352, code \"WCOD\" (57 43 4f 44): not selected: keys ask for WCO$",
        "entry 3 at 400, code \"....\" (00 00 00 00): empty",
    };
    for (const char* line : expected) {
        EXPECT_TRUE(contains(text, line)) << "missing line:\n" << line;
    }
    // The empty entry is its title line alone, and that is the last line.
    EXPECT_EQ(text.back(), expected[sizeof expected / sizeof expected[0] - 1]);
    for (const std::string& line : text) {
        // The test for an empty line comes first because back() must not be called on an empty
        // string.
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank in: " << line;
    }
}

TEST(RecordReport, ExplainTextMarksAFullManufacturerOnALineOfItsOwn) {
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    // 32 bytes fill two rows. The first row carries key and value in its last column, so the note
    // goes beside the second, which starts with the 17th character, Q, or 0x51.
    const std::vector<std::string> text = lines(explainText(
        RecordBuilder().setBytes(Field::SystemManufacturer, full), kxquery::kPlainText));
    const auto at = std::find_if(text.begin(), text.end(), [](const std::string& line) {
        return line.find("systemManufacturer") != std::string::npos;
    });
    ASSERT_NE(at, text.end());
    EXPECT_NE(at->find("KX_System.SystemManufacturer=" + full), std::string::npos) << *at;
    // The row after the match is dereferenced below, so it must exist; if the manufacturer were
    // the last line, at + 1 would be the end.
    ASSERT_NE(at + 1, text.end());
    EXPECT_NE((at + 1)->find("no NUL: the value is the whole field"), std::string::npos);
    EXPECT_NE((at + 1)->find("51 52 53"), std::string::npos) << "second row of bytes";
}

// The code as text: printable ASCII, the space and the tilde included, as it is; a dot for every
// other byte, DEL and the bytes above it included. The same text in the title and in JSON.
TEST(RecordReport, CodeTextShowsPrintableAsciiAndADotForEveryOtherByte) {
    using namespace std::string_literals;
    // The cases sit on both edges of the printable range: 0x20 and 0x7e appear as they are, 0x1f
    // and 0x7f become dots. The last code needs the s suffix, which keeps its length of four; made
    // from a plain literal, the string would end at its leading NUL and be empty.
    const struct {
        std::string code;
        const char* text;
        const char* hex;
    } cases[] = {
        {"A B~", "A B~", "41 20 42 7e"},
        {"\x7f\x1f\x80\xff", "....", "7f 1f 80 ff"},
        {" !}\x7f", " !}.", "20 21 7d 7f"},
        {"\x00\x01 \x7e"s, ".. ~", "00 01 20 7e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        // The rest of the entry is zero, so the code alone makes it unknown rather than empty, and
        // the title line can be predicted in full.
        const RecordBuilder builder = RecordBuilder::blank().setEntryCode(0, c.code);
        EXPECT_TRUE(contains(lines(explainText(builder, kxquery::kPlainText)),
                             "entry 0 at 256, code \"" + std::string(c.text) + "\" (" + c.hex +
                                 "): unknown code"));
        std::ostringstream json;
        kxquery::writeRecordJson(kxquery::explainRecord(builder.record()), json);
        // nlohmann's parse throws on malformed input, so this also checks that control bytes and
        // bytes above 0x7f in a code leave the output valid JSON.
        EXPECT_EQ(nlohmann::json::parse(json.str())["components"][0]["code"], c.text);
    }
}

TEST(RecordReport, ColourDimsUnreadFieldsOnlyWithTheAnsiPalette) {
    // Plain text must not hold a single escape character, for it may go to a file or a pipe.
    const std::string plain = explainText(crafted(), kxquery::kPlainText);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    const std::vector<std::string> coloured = lines(explainText(crafted(), kxquery::kAnsiColours));
    // The dim sequence opens before the offset and closes after the last column, so it wraps the
    // whole row and the padding inside is that of plain text. The capabilities row, which has an
    // answer, must come out without any sequence.
    EXPECT_TRUE(contains(coloured,
                         "\x1b[2m     0      4  size                      c0 01 00 00     "
                         "                                 not read\x1b[0m"));
    EXPECT_TRUE(contains(coloured, "    68      4  capabilities              07 00 00 00          "
                                   "                            KX_System.Capabilities=7"));
}

// The text without its escape sequences: what a console that takes them shows.
std::string withoutEscapeSequences(const std::string& text) {
    // Copies the text and leaves out the stretch from an escape character to the m that ends a
    // colour sequence. at is left on that m and the loop's ++at steps past it, so "\x1b[31m00"
    // comes out as "00".
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\x1b') {
            at = text.find('m', at);
        } else {
            shown += text[at];
        }
    }
    return shown;
}

// Colour adds escape sequences and nothing else: rows and columns are those of plain text.
TEST(RecordReport, ColouredRowsAreThePlainRowsWithTheSameWidths) {
    RecordBuilder second = crafted();
    // Changes one field that has a value and one that is not read, the latter at 134 + 66 = 200 in
    // a lower row, so the comparison colours both kinds of row.
    second.set(Field::Capabilities, 0x107).setReserved(Reserved::At134, 66, "\x04");
    const std::string texts[][2] = {{explainText(crafted(), kxquery::kPlainText),
                                     explainText(crafted(), kxquery::kAnsiColours)},
                                    {differenceText(crafted(), second, kxquery::kPlainText),
                                     differenceText(crafted(), second, kxquery::kAnsiColours)}};
    for (const auto& text : texts) {
        // Without this the next check would also pass if the ANSI palette added nothing.
        EXPECT_NE(text[1], text[0]) << "no colour at all";
        EXPECT_EQ(withoutEscapeSequences(text[1]), text[0]);
    }
}

TEST(RecordReport, EqualRecordsPrintNothing) {
    // Not even the two lines with the file names appear, so empty output is the sign of equal
    // records. The colour palette is used because a stray reset sequence would show here.
    EXPECT_EQ(differenceText(crafted(), crafted(), kxquery::kAnsiColours), "");
}

TEST(RecordReport, DifferenceTextShowsBothSidesOfEachChange) {
    RecordBuilder second = crafted();
    // Each setter changes a single byte. Capabilities goes from 7 to 0x107, or 263, where the low
    // byte stays 07 and only byte 69 differs; the other field goes from 2 to 6 in its low byte, at
    // 276.
    second.set(Field::Capabilities, 0x107).setEntry(0, EntryField::CurrentUpvVersion, 6);
    const std::string text = differenceText(crafted(), second, kxquery::kPlainText);
    // The complete report. Bytes start in column 43 and take three columns each, so the mark for
    // the second byte of capabilities is in column 46. The entry has the same status on both
    // sides, so its title is printed once and without a sign.
    EXPECT_EQ(text,
              "--- a.record\n"
              "+++ b.record\n"
              "    68      4  capabilities              - 07 00 00 00"
              "                                      KX_System.Capabilities=7\n"
              "                                         + 07 01 00 00"
              "                                      KX_System.Capabilities=263\n"
              "                                              ^^"
              "                                            byte 69 differs\n"
              "entry 0 at 256, code \"LOCL\" (4c 4f 43 4c): selected by the .LOCL. keys\n"
              "   276      4  currentUpvVersion         - 02 00 00 00"
              "                                      KX_System.Firmware.LOCL.CurrentUpvVer=2\n"
              "                                         + 06 00 00 00"
              "                                      KX_System.Firmware.LOCL.CurrentUpvVer=6\n"
              "                                           ^^"
              "                                               byte 276 differs\n");

    const std::string coloured = differenceText(crafted(), second, kxquery::kAnsiColours);
    // Only the differing byte is coloured, red on the - side and green on the + side; the equal
    // bytes around it stay outside the sequences.
    EXPECT_NE(coloured.find("- 07 \x1b[31m00\x1b[0m 00 00"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("+ 07 \x1b[32m01\x1b[0m 00 00"), std::string::npos) << coloured;
}

// A long field changed in two rows: marks under exactly those rows of the second record's bytes,
// and the offsets in runs on the first mark line, colour or not.
TEST(RecordReport, DifferenceTextMarksTheChangedBytesUnderTheirRows) {
    RecordBuilder second = crafted();
    // Against the three 0xee bytes of crafted(), this changes 140, 141 and 143 and leaves 142 as
    // it was. That gap is what splits the offsets into the runs 140-141 and 143.
    second.setReserved(Reserved::At134, 6, "\x01\x02").setReserved(Reserved::At134, 9, "\x03");
    second.setReserved(Reserved::At134, 66, "\x04");
    for (const kxquery::Palette* palette : {&kxquery::kPlainText, &kxquery::kAnsiColours}) {
        const std::vector<std::string> text = lines(differenceText(crafted(), second, *palette));
        // Finds the first row of the second record by its sign in column 41. The header "+++
        // b.record" does not match, because its first "+ " is at column 2.
        const auto added = std::find_if(text.begin(), text.end(), [](const std::string& line) {
            return line.find("+ ") == 41;
        });
        ASSERT_NE(added, text.end());
        const std::vector<std::string> after(added, text.end());
        // 122 bytes make seven full rows and one of 10, so eight rows, plus one line of marks
        // under each of the two rows with changes. after[0] is row 0, after[1] its marks, after[2]
        // to after[5] are rows 1 to 4, after[6] holds the marks of row 4, and the rest are rows 5
        // to 7.
        ASSERT_EQ(after.size(), 8u + 2u);
        // Byte 140 is the seventh of its row, so its mark starts at 43 + 6 * 3 = 61. The offsets
        // of the whole field are listed here, 200 included, although its own mark comes further
        // down.
        EXPECT_EQ(after[1], std::string(43, ' ') + "                  ^^ ^^    ^^" +
                                std::string(20, ' ') + "bytes 140-141, 143, 200 differ");
        for (const std::size_t row : {2u, 3u, 4u, 5u, 7u, 8u, 9u}) {
            // A continuation row has blanks where the first row has its sign, and its first digit
            // is in column 43. These rows begin with a zero byte, so "  0" tells them from lines
            // of marks.
            EXPECT_EQ(after[row].substr(41, 3), "  0") << "a row of bytes: " << after[row];
        }
        // Byte 200 is 66 into the field, and 66 = 4 * 16 + 2, so it is the third byte of row 4 and
        // its mark starts at 43 + 2 * 3 = 49.
        EXPECT_EQ(after[6], std::string(43, ' ') + "      ^^") << "under row 4";
    }
}

// A manufacturer from a customer's machine holds an escape sequence and a line break: the text
// shows them escaped, every row stays one line, and the columns stay where they were.
TEST(RecordReport, ValueBytesOutsidePrintableAsciiAreEscaped) {
    // The backslash is in the text because it has to be escaped as well, to \x5c. Otherwise a
    // value that really holds the characters \x1b would look the same as an escaped control byte.
    const std::string hostile = std::string("Evil\x1b[31m\nCo\\") + '\xe9';
    const RecordBuilder plain = RecordBuilder::blank().setText(Field::SystemManufacturer, "Plain");
    const RecordBuilder evil = RecordBuilder::blank().setText(Field::SystemManufacturer, hostile);
    // Differs from "Plain" in one letter of the first row. The escaped value also changes bytes of
    // that row alone, so both comparisons have the same rows and one line of marks, and their line
    // counts can be compared.
    const RecordBuilder changed =
        RecordBuilder::blank().setText(Field::SystemManufacturer, "Plaim");
    const std::string shown = "KX_System.SystemManufacturer=Evil\\x1b[31m\\x0aCo\\x5c\\xe9";
    const struct {
        const char* name;
        std::string text;
        std::string reference; // the same report of a harmless manufacturer
        std::string line;
    } cases[] = {
        {"explain", explainText(evil, kxquery::kPlainText), explainText(plain, kxquery::kPlainText),
         "    32     32  systemManufacturer        45 76 69 6c 1b 5b 33 31 6d 0a 43 6f 5c e9 00 00 "
         " " +
             shown},
        {"compare", differenceText(plain, evil, kxquery::kPlainText),
         differenceText(plain, changed, kxquery::kPlainText),
         "                                         + 45 76 69 6c 1b 5b 33 31 6d 0a 43 6f 5c e9 00 "
         "00"
         "  " +
             shown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char character : c.text) {
            // A line break is allowed here as the end of a row; one that came from the value is
            // caught by the line count below. The casts print the offending byte as a number from
            // 0 to 255, even where char is signed.
            ASSERT_TRUE(character == '\n' || (character >= 0x20 && character < 0x7f))
                << static_cast<int>(static_cast<unsigned char>(character));
        }
        const std::vector<std::string> text = lines(c.text);
        EXPECT_TRUE(contains(text, c.line)) << c.text;
        // The harmless report gives the right number of rows, so a line break let through from the
        // value would show as one line more.
        EXPECT_EQ(text.size(), lines(c.reference).size());
    }
}

TEST(RecordReport, DifferenceTextShowsAChangedEntryStatusOnBothSides) {
    RecordBuilder second = crafted();
    // Corrects the misspelled code, so entry 2 goes from not selected to selected while its six
    // numbers keep their bytes.
    second.setEntryCode(2, "WCO$");
    const std::vector<std::string> text =
        lines(differenceText(crafted(), second, kxquery::kPlainText));
    // The lines up to text[10] are read below, so the test stops here if the report is shorter.
    ASSERT_GE(text.size(), 11u);
    // With a status that differs the title is cut down to number and offset, and code and status
    // follow once for each side. The first two lines of the report are the file names.
    EXPECT_EQ(text[2], "entry 2 at 352");
    EXPECT_EQ(text[3], "  - code \"WCOD\" (57 43 4f 44): not selected: keys ask for WCO$");
    EXPECT_EQ(text[4], "  + code \"WCO$\" (57 43 4f 24): selected by the .WCOD. keys");
    EXPECT_EQ(text[5], "   352      4  code                      - 57 43 4f 44");
    EXPECT_EQ(text[6], "                                         + 57 43 4f 24");
    // D is 0x44 and $ is 0x24, and they are the fourth byte of the code at 352, hence byte 355.
    EXPECT_EQ(text[7], "                                                    ^^"
                       "                                      byte 355 differs");
    EXPECT_EQ(text[8], "   356      4  flags                     - 0b 00 00 00");
    // The flags are listed because the second record gives them a value, 0x0b or 11, and the first
    // gives none. The key says WCOD while the entry's code is WCO$.
    EXPECT_EQ(text[9], "                                         + 0b 00 00 00"
                       "                                      KX_System.Firmware.WCOD.Flags=11");
    // Same bytes, another value: nothing to mark.
    EXPECT_EQ(text[10].substr(0, 6), "   360");
}

TEST(RecordReport, ExplainJsonHasEveryFieldWithItsBytes) {
    std::ostringstream out;
    kxquery::writeRecordJson(kxquery::explainRecord(crafted().record()), out);
    const nlohmann::json json = nlohmann::json::parse(out.str());
    ASSERT_EQ(json["fields"].size(), 19u);
    // The comparison is with the complete object, so a field that is not read must have no "key"
    // or "value" member at all, not a null one.
    EXPECT_EQ(json["fields"][0], nlohmann::json::parse(R"({"offset": 0, "width": 4,
        "name": "size", "hex": "c0010000", "read": false})"));
    EXPECT_EQ(json["fields"][2]["key"], "KX_System.FWVersion");
    EXPECT_EQ(json["fields"][2]["value"], "1.2.3.4");
    EXPECT_EQ(json["fields"][2]["hex"], "0100020003000400");
    ASSERT_EQ(json["components"].size(), 4u);
    const struct {
        const char* code;
        const char* codeHex;
        const char* status;
    } entries[] = {{"LOCL", "4c4f434c", "selected"},
                   {"LOCL", "4c4f434c", "shadowed"},
                   {"WCOD", "57434f44", "misspelled"},
                   {"....", "00000000", "empty"}};
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const nlohmann::json& entry = json["components"][index];
        EXPECT_EQ(entry["index"], index);
        // Entries are 48 bytes apart from 256 on, which gives 256, 304, 352 and 400.
        EXPECT_EQ(entry["offset"], 256 + 48 * index);
        EXPECT_EQ(entry["code"], entries[index].code);
        EXPECT_EQ(entry["codeHex"], entries[index].codeHex);
        EXPECT_EQ(entry["status"], entries[index].status);
        // The JSON lists the eight fields of an entry whatever its status, also for the empty one,
        // which the text report reduces to its title.
        ASSERT_EQ(entry["fields"].size(), 8u);
        // Field 1 is the flags. Asked with contains, because json is const and nlohmann's const
        // operator[] needs a member that exists; only entry 0 is selected and has a key.
        EXPECT_EQ(entry["fields"][1].contains("key"), index == 0);
    }
    EXPECT_EQ(json["components"][0]["fields"][1]["value"], "9");
}

TEST(RecordReport, JsonReplacesBytesThatAreNotUtf8) {
    std::ostringstream out;
    const RecordBuilder builder = RecordBuilder().setText(Field::SystemManufacturer, "Caf\xe9");
    kxquery::writeRecordJson(kxquery::explainRecord(builder.record()), out);
    // 0xe9 on its own is no valid UTF-8 sequence, and JSON text has to be UTF-8, so the value
    // shows the replacement character U+FFFD, whose bytes are ef bf bd. Field 6 is
    // systemManufacturer.
    EXPECT_EQ(nlohmann::json::parse(out.str())["fields"][6]["value"], "Caf\xef\xbf\xbd");
}

TEST(RecordReport, DifferenceJsonGivesBothSidesOrSaysEqual) {
    RecordBuilder second = crafted();
    // One change in a field with a value and one in the shadowed entry 1, whose flags go from 10
    // to 12 but answer no key in either record.
    second.set(Field::Capabilities, 8).setEntry(1, EntryField::Flags, 12);
    std::ostringstream out;
    kxquery::writeDifferenceJson(kxquery::compareRecords(crafted().record(), second.record()),
                                 kNames, out);
    const nlohmann::json json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["equal"], false);
    EXPECT_EQ(json["files"], nlohmann::json::parse(R"(["a.record", "b.record"])"));
    // Unlike the report of a single record, a comparison writes "key" and "value" as null where a
    // side has no answer, so both sides have the same members. nlohmann compares objects
    // regardless of member order, but arrays in order, so the first record has to come first in
    // "records".
    EXPECT_EQ(json["fields"], nlohmann::json::parse(R"([{"offset": 68, "width": 4,
        "name": "capabilities", "differingOffsets": [68], "records": [
        {"hex": "07000000", "key": "KX_System.Capabilities", "value": "7"},
        {"hex": "08000000", "key": "KX_System.Capabilities", "value": "8"}]}])"));
    EXPECT_EQ(json["components"], nlohmann::json::parse(R"([{"index": 1, "offset": 304,
        "records": [
        {"code": "LOCL", "codeHex": "4c4f434c", "status": "shadowed",
         "note": "not selected: entry 0 has the same code"},
        {"code": "LOCL", "codeHex": "4c4f434c", "status": "shadowed",
         "note": "not selected: entry 0 has the same code"}],
        "fields": [{"offset": 308, "width": 4, "name": "flags", "differingOffsets": [308],
        "records": [
        {"hex": "0a000000", "key": null, "value": null},
        {"hex": "0c000000", "key": null, "value": null}]}]}])"));

    std::ostringstream equal;
    kxquery::writeDifferenceJson(kxquery::compareRecords(crafted().record(), crafted().record()),
                                 kNames, equal);
    // Equal records still give a complete document with empty arrays, where the text report prints
    // nothing, so a script can parse the output in either case.
    EXPECT_EQ(nlohmann::json::parse(equal.str()),
              nlohmann::json::parse(R"({"equal": true, "files": ["a.record", "b.record"],
                  "fields": [], "components": []})"));
}

// What a script reads first: records that differ in an entry alone are not equal, and say
// which entry.
TEST(RecordReport, DifferenceJsonOfRecordsDifferingOnlyInAnEntryIsNotEqual) {
    const auto [first, second] = kxtest::entriesOnlyPair();
    std::ostringstream out;
    kxquery::writeDifferenceJson(kxquery::compareRecords(first.record(), second.record()), kNames,
                                 out);
    const nlohmann::json json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["equal"], false);
    // The member is expected as an empty array, not left out, when no field of the record itself
    // changed.
    EXPECT_EQ(json["fields"], nlohmann::json::array());
    // Guards the index on the next line, which would not be valid on an empty array.
    ASSERT_EQ(json["components"].size(), 1u);
    EXPECT_EQ(json["components"][0]["index"], 1);
}

} // namespace
