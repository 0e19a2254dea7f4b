#include "HelpText.h"

#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"
#include "tools/kxquery/query/KeyCatalog.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kxquery {
namespace {

constexpr std::size_t kLineWidth = 92;
constexpr std::size_t kParagraphIndent = 2;
// Where an option's description starts: two spaces past the longest option.
constexpr std::size_t kDescriptionColumn = 24;

// The words of text in lines of at most kLineWidth, each line but the first indented by
// indent; the first starts with lead, padded to indent. A lead that leaves fewer than two
// spaces before the column gets a line of its own.
std::string wrap(const std::string& text, const std::string& lead, std::size_t indent) {
    std::string out;
    std::string line = lead;
    if (lead.size() + 2 > indent && !lead.empty()) {
        out += line + '\n';
        line.clear();
    }
    line.resize(indent, ' ');
    bool empty = true;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word(text.data() + start, end - start);
        if (!empty && line.size() + 1 + word.size() > kLineWidth) {
            out += line + '\n';
            line = std::string(indent, ' ');
            empty = true;
        }
        line += empty ? "" : " ";
        line += word;
        empty = false;
        start = end + 1;
    }
    return out + line + '\n';
}

template <typename Rows> std::string joined(const Rows& rows) {
    std::string text;
    for (const auto& row : rows) {
        text += text.empty() ? "" : " ";
        text += row.keyText;
    }
    return text;
}

// The code texts as they stand in a key: ".MDMV. .WCOD. .LOCL.".
std::string codeTexts() {
    return joined(kx::kComponentCodes);
}

std::string storedSpellings() {
    std::string text;
    for (const kx::ComponentCode& code : kx::kComponentCodes) {
        const std::string stored = storedSpelling(code.storedCode);
        if (keySpelling(code) != stored) {
            text += " " + std::string(code.keyText) + " selects the entries stored as " + stored +
                    "; entries stored as " + keySpelling(code) + " answer no key.";
        }
    }
    return text;
}

struct Section {
    std::string title;
    std::vector<std::string> paragraphs;
};

std::vector<HelpLine> options(std::string_view sampleFolder) {
    return {
        {"KEY...", "Value keys to ask for, in order (with --compare: FILE1 FILE2)"},
        {"-h, --help", "Print this help and exit"},
        {"--all", "Ask for every fixed and component key"},
        {"--json", "Print one JSON object"},
        {"--bin-path DIR",
         "The Directories/BinPath setting, used as it is: end it with a backslash (default: " +
             std::string(sampleFolder) + " beside kxquery.exe, the bundled stand-in)"},
        {"--provider FILE", "The provider DLL to load (default: KXProvider.dll beside "
                            "kxquery.exe)"},
        {"--record FILE",
         "Replay this captured 448-byte record through the stand-in discovery library"},
        {"--no-color", "No colour in --explain and --compare text, even on a console; so does "
                       "a NO_COLOR environment variable that is not empty"},
    };
}

std::vector<Section> sections() {
    const std::string example = componentKey(kx::kComponentCodes.back(), kx::kComponentFields[1]);
    return {
        {"Keys",
         {"Fixed keys: " + joined(kx::kFixedKeys) + ".",
          "Component keys are read by position in bytes, counting from "
          "0: the first occurrence of a code text (" +
              codeTexts() + ") must begin at byte " + std::to_string(kx::kComponentCodePosition) +
              ", and the first occurrence of a field "
              "text (" +
              joined(kx::kComponentFields) + ") at byte " +
              std::to_string(kx::kComponentFieldPosition) +
              ", inside the code text's closing "
              "dot; what follows the field text is not read. A character outside ASCII counts as "
              "the bytes that encode it. A known code with an unknown field gives the empty "
              "value." +
              storedSpellings(),
          "So " + example +
              " gives the value of the FwVer of the first entry stored as LOCL, "
              "A.LOCL.AAAAAAAAAAA.LOCL.FwVer gives no value (.LOCL. first occurs at byte 1), "
              "X.FlagsXXXXXXXXXXX.LOCL.Flags gives the empty value (.Flags first occurs at byte "
              "1), "
              "and KX_System.Firmware.WCOD.Flags gives the value of the first entry stored as "
              "WCO$.",
          "--all asks every fixed key, then every component field with the prefix " +
              std::string(kComponentKeyPrefix) + "."}},
        {"Output",
         {"One KEY=VALUE line per answered key. Into a pipe or a file the value's bytes go as "
          "the provider gave them; on a console every byte outside printable ASCII, and the "
          "backslash, is written as \\xNN. Keys without a value, and the provider's log lines, "
          "go to standard error. --json prints one object instead, key to value or null."}},
        {"--explain",
         {"The record the discovery library in the bin path hands out (or the --record file), "
          "field by field: offset, width, name, bytes, and KEY=VALUE or \"not read\"; then what "
          "the keys make of each component entry.",
          "--json prints one JSON document instead, as kxquery.schema.json beside kxquery.exe "
          "describes it (JSON Schema, draft 2020-12)."}},
        {"--compare FILE1 FILE2",
         {"The fields and entries of two records that differ, \"-\" for FILE1 and \"+\" for "
          "FILE2, with ^^ under each changed byte; nothing when they are equal.",
          "--json prints one JSON document instead, the one kxquery.schema.json describes for "
          "--compare. Colour only on a console that shows it; --no-color or NO_COLOR turns it "
          "off."}},
        {"--report FILE",
         {"One JSON file for support, whatever fails on the way: kxquery, the provider, the "
          "machine, each step of the discovery library's load and call, its record, every key's "
          "answer with the provider's log lines, and the time of each step. --record, --explain "
          "--record and --compare take the file as they take a record. kxquery.schema.json "
          "describes it."}},
        {"Exit status",
         {"Queries: 0 every key answered; 1 some key has no value; 2 usage, a file, the "
          "stand-in host services, the provider or the discovery library failed.",
          "--compare: 0 the records are equal; 1 they differ; 2 an error.",
          "--explain and --capture: 0, or 2 on an error. --report: 0 whatever the report "
          "holds; 2 only when it cannot be written.",
          "--version: 2 for a provider that is missing, unreadable, not a 32-bit Windows DLL or "
          "of the other C++ ABI; 0 otherwise, a provider without a version resource included."}},
        {"More",
         {"kxquery.md beside kxquery.exe is the whole manual; README.txt in the package shows "
          "the support workflow."}},
    };
}

std::string optionList(const std::vector<HelpLine>& list) {
    std::string text;
    for (const HelpLine& option : list) {
        text += wrap(option.description, std::string(kParagraphIndent, ' ') + option.names,
                     kDescriptionColumn);
    }
    return text;
}

} // namespace

std::string helpText(std::string_view sampleFolder, const std::vector<HelpLine>& modes) {
    std::string text = "kxquery: asks KXProvider.dll for KX firmware values, as a host does\n"
                       "\n"
                       "Usage: kxquery [options] KEY...\n"
                       "       kxquery MODE [options]\n"
                       "\n"
                       "Options:\n" +
                       optionList(options(sampleFolder)) +
                       "\n"
                       "Modes, one at a time; without one, kxquery queries the keys:\n" +
                       optionList(modes);
    for (const Section& section : sections()) {
        text += "\n" + section.title + ":\n";
        for (const std::string& paragraph : section.paragraphs) {
            text += wrap(paragraph, "", kParagraphIndent);
        }
    }
    return text;
}

} // namespace kxquery
