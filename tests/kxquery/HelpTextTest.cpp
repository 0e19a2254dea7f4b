#include "tools/kxquery/HelpText.h"

#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"
#include "tests/support/ComponentKeyCases.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Mode lines as kxquery's mode table gives them: one that fits its line, and one that wraps.
const std::vector<kxquery::HelpLine> kModeLines = {
    {"--explain", "Print the record field by field"},
    {"--report FILE",
     "Write one JSON file for support to FILE: kxquery, the provider, the machine, the discovery "
     "library, its record and every key's answer, whatever fails on the way"}};

std::string shownHelp() {
    return kxquery::helpText("sample-kxfwscan\\", kModeLines);
}

TEST(HelpText, ListsEveryKeyOfTheTables) {
    const std::string help = shownHelp();
    std::vector<std::string> texts;
    texts.reserve(std::size(kx::kFixedKeys) + 1 + std::size(kx::kComponentFields));
    for (const kx::FixedKey& key : kx::kFixedKeys) {
        texts.emplace_back(key.keyText);
    }
    texts.emplace_back("(.MDMV. .WCOD. .LOCL.)");
    for (const kx::ComponentField& field : kx::kComponentFields) {
        texts.emplace_back(field.keyText);
    }
    texts.emplace_back(".WCOD. selects the entries stored as WCO$");
    texts.emplace_back("KX_System.Firmware.LOCL.FwVer");
    for (const std::string& text : texts) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

// The help's paragraphs with their lines joined again, for sentences that wrap.
std::string unwrapped(const std::string& help) {
    std::string text;
    for (std::size_t at = 0; at < help.size(); ++at) {
        // Only a line break followed by two spaces is joined; blank lines stay. The three
        // characters become one space: in "a\n  b" the match is at 1, the index moves to 3, and
        // the loop's own step brings it to b at 4. Near the end compare sees a shorter piece,
        // which simply does not match.
        if (help.compare(at, 3, "\n  ") == 0) {
            text += ' ';
            at += 2;
        } else {
            text += help[at];
        }
    }
    return text;
}

TEST(HelpText, ListsTheExitStatusesAndWhereValuesAreEscaped) {
    const std::string help = unwrapped(shownHelp());
    for (const char* text :
         {"Queries: 0 every key answered; 1 some key has no value; 2 usage, a file, the stand-in "
          "host services, the provider or the discovery library failed.",
          "--compare: 0 the records are equal; 1 they differ; 2 an error.",
          "--explain and --capture: 0, or 2 on an error.",
          "--report: 0 whatever the report holds; 2 only when it cannot be written.",
          "--version: 2 for a provider that is missing, unreadable, not a 32-bit Windows DLL or "
          "of the other C++ ABI;",
          "Into a pipe or a file the value's bytes go as", "on a console every byte outside",
          "written as \\xNN"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

// The zip holds no source tree: the help points at the manual that ships beside kxquery.
TEST(HelpText, PointsAtTheManualBesideKxqueryNotAtTheSourceTree) {
    const std::string help = unwrapped(shownHelp());
    EXPECT_NE(help.find("kxquery.md beside kxquery.exe is the whole manual"), std::string::npos);
    EXPECT_EQ(help.find("docs/kxquery.md"), std::string::npos);
    EXPECT_EQ(help.find("provider's source"), std::string::npos);
}

// The mode table's lines, in its order, under the modes' heading and laid out as the options
// are: the description from its column, a wrapped line indented to it.
TEST(HelpText, ListsTheModeTablesLinesUnderTheModesHeading) {
    const std::string help = shownHelp();
    const std::string heading = "Modes, one at a time; without one, kxquery queries the keys:\n";
    const std::size_t start = help.find(heading);
    ASSERT_NE(start, std::string::npos);
    EXPECT_GT(start, help.find("Options:\n"));
    EXPECT_EQ(
        help.substr(start + heading.size(), help.find("\n\n", start) - start - heading.size()),
        "  --explain             Print the record field by field\n"
        "  --report FILE         Write one JSON file for support to FILE: kxquery, the "
        "provider, the\n"
        "                        machine, the discovery library, its record and every "
        "key's answer,\n"
        "                        whatever fails on the way");
}

// The section of the help under a title, from its heading to the blank line that ends it.
std::string section(const std::string& help, const std::string& title) {
    const std::size_t start = help.find(title + ":\n");
    // A missing title gives an empty section, in which the caller's searches then fail.
    if (start == std::string::npos) {
        return std::string();
    }
    // If no blank line follows, find returns npos and the huge length is cut by substr, so the
    // last section runs to the end of the help.
    return help.substr(start, help.find("\n\n", start) - start);
}

// Each mode that prints a JSON document of its own names the schema file that describes it.
TEST(HelpText, EachJsonModeNamesTheSchemaFile) {
    const std::string help = shownHelp();
    for (const char* title : {"--explain", "--compare FILE1 FILE2"}) {
        const std::string text = section(help, title);
        EXPECT_NE(text.find(" kxquery.schema.json"), std::string::npos) << title << "\n" << text;
        EXPECT_NE(text.find("--json"), std::string::npos) << title << "\n" << text;
    }
    // The report is JSON without --json.
    EXPECT_NE(section(help, "--report FILE").find(" kxquery.schema.json"), std::string::npos);
}

// The same bytes in every build: no line longer than a terminal, no space at a line's end, one
// line end after the last line, and no folder of the machine it runs on.
TEST(HelpText, FitsATerminalWithNoTrailingSpaceAndNamesNoFolderOfThisMachine) {
    const std::string text = shownHelp();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], '\n');
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        EXPECT_LE(line.size(), 92u) << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
    }
    EXPECT_NE(unwrapped(text).find("(default: sample-kxfwscan\\ beside kxquery.exe"),
              std::string::npos);
    EXPECT_EQ(text.find(":\\"), std::string::npos) << "a drive's path";
}

// The grammar stated as the provider reads keys, and each case the provider's tests ask shown
// with the answer the provider gives.
TEST(HelpText, StatesTheComponentKeyGrammarWithTheProvidersCases) {
    const std::string text = unwrapped(shownHelp());
    for (const char* statement :
         {"read by position in bytes, counting from 0", "must begin at byte 18", "at byte 23",
          ".WCOD. selects the entries stored as WCO$", "counts as the bytes that encode it"}) {
        EXPECT_NE(text.find(statement), std::string::npos) << statement;
    }
    EXPECT_EQ(text.find("ignore"), std::string::npos) << "the first 18 bytes are read";
    const std::vector<kxtest::ComponentKeyCase> cases = kxtest::componentKeyCases();
    ASSERT_FALSE(cases.empty());
    for (const kxtest::ComponentKeyCase& c : cases) {
        const std::string answer = !c.value           ? "no value"
                                   : c.value->empty() ? "the empty value"
                                                      : "the value";
        EXPECT_NE(text.find(c.key + " gives " + answer), std::string::npos) << c.key;
    }
}

} // namespace
