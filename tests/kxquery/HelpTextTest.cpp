#include "tools/kxquery/HelpText.h"

#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

namespace {

TEST(HelpText, ListsEveryKeyOfTheTables) {
    const std::string help = kxquery::helpFooter();
    std::vector<std::string> texts;
    for (const kx::FixedKey& key : kx::kFixedKeys) {
        texts.emplace_back(key.keyText);
    }
    texts.emplace_back("a code (.MDMV .WCOD .LOCL)");
    for (const kx::ComponentField& field : kx::kComponentFields) {
        texts.emplace_back(field.keyText);
    }
    texts.emplace_back("Entries stored as WCO$ answer the .WCOD. keys");
    texts.emplace_back("KX_System.Firmware.LOCL.FwVer");
    for (const std::string& text : texts) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

// The help's paragraphs with their lines joined again, for sentences that wrap.
std::string unwrapped(const std::string& help) {
    std::string text;
    for (std::size_t at = 0; at < help.size(); ++at) {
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
    const std::string help = unwrapped(kxquery::helpFooter());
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
TEST(HelpText, PointsAtTheManualBesideKxqueryAndSpeaksPlainly) {
    const std::string help = unwrapped(kxquery::helpFooter());
    EXPECT_NE(help.find("kxquery.md beside kxquery.exe is the whole manual"), std::string::npos);
    EXPECT_EQ(help.find("docs/kxquery.md"), std::string::npos);
    EXPECT_EQ(help.find("provider's source"), std::string::npos);
    EXPECT_EQ(help.find(" road"), std::string::npos);
}

// The section of the help under a title, from its heading to the blank line that ends it.
std::string section(const std::string& help, const std::string& title) {
    const std::size_t start = help.find(title + ":\n");
    if (start == std::string::npos) {
        return std::string();
    }
    return help.substr(start, help.find("\n\n", start) - start);
}

// Each mode that prints a JSON document of its own names the schema file that describes it.
TEST(HelpText, EachJsonModeNamesTheSchemaFile) {
    const std::string help = kxquery::helpFooter();
    for (const char* title : {"--explain", "--compare FILE1 FILE2"}) {
        const std::string text = section(help, title);
        EXPECT_NE(text.find(" kxquery.schema.json"), std::string::npos) << title << "\n" << text;
        EXPECT_NE(text.find("--json"), std::string::npos) << title << "\n" << text;
    }
    // The report is JSON without --json.
    EXPECT_NE(section(help, "--report FILE").find(" kxquery.schema.json"), std::string::npos);
}

TEST(HelpText, FitsATerminalAndLeavesTheLastNewlineToCli11) {
    const std::string help = kxquery::helpFooter();
    ASSERT_FALSE(help.empty());
    EXPECT_NE(help.back(), '\n');
    std::istringstream stream(help);
    for (std::string line; std::getline(stream, line);) {
        EXPECT_LE(line.size(), 92u) << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
    }
}

} // namespace
