#include "HelpText.h"

#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"
#include "tools/kxquery/query/KeyCatalog.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace kxquery {
namespace {

constexpr std::size_t kLineWidth = 92;
constexpr std::string_view kIndent = "  ";

// The words of text in lines of at most kLineWidth, each indented.
std::string wrap(const std::string& text) {
    std::string out;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word(text.data() + start, end - start);
        if (!line.empty() && kIndent.size() + line.size() + 1 + word.size() > kLineWidth) {
            out += std::string(kIndent) + line + '\n';
            line.clear();
        }
        line += line.empty() ? "" : " ";
        line += word;
        start = end + 1;
    }
    return out + std::string(kIndent) + line + '\n';
}

template <typename Rows> std::string joined(const Rows& rows) {
    std::string text;
    for (const auto& row : rows) {
        text += text.empty() ? "" : " ";
        text += row.keyText;
    }
    return text;
}

// The code texts without their closing dot, as they stand in a key: ".MDMV .WCOD .LOCL".
std::string codeTexts() {
    std::string text;
    for (const kx::ComponentCode& code : kx::kComponentCodes) {
        text += text.empty() ? "" : " ";
        text += code.keyText.substr(0, code.keyText.size() - 1);
    }
    return text;
}

std::string storedSpellings() {
    std::string text;
    for (const kx::ComponentCode& code : kx::kComponentCodes) {
        const std::string stored = storedSpelling(code.storedCode);
        if (keySpelling(code) != stored) {
            text += " Entries stored as " + stored + " answer the " + std::string(code.keyText) +
                    " keys; entries stored as " + keySpelling(code) + " answer none.";
        }
    }
    return text;
}

struct Section {
    std::string title;
    std::vector<std::string> paragraphs;
};

std::vector<Section> sections() {
    const std::string example = componentKey(kx::kComponentCodes.back(), kx::kComponentFields[1]);
    return {
        {"Keys",
         {"Fixed keys: " + joined(kx::kFixedKeys) + ".",
          "Component keys: " + std::to_string(kx::kComponentCodePosition) +
              " characters the provider ignores, a code (" + codeTexts() + ") and a field (" +
              joined(kx::kComponentFields) + "), e.g. " + example + "." + storedSpellings(),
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
          "--compare. Colour only on a console; --no-color turns it off."}},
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
          "--explain and --capture: 0, or 2 on an error.",
          "--report: 0 whatever the report holds; 2 only when it cannot be written.",
          "--version: 2 for a provider that is missing, unreadable, not a 32-bit Windows DLL or "
          "of the other C++ ABI; 0 otherwise, a provider without a version resource included."}},
        {"More",
         {"kxquery.md beside kxquery.exe is the whole manual; README.txt in the package shows "
          "the support workflow."}},
    };
}

} // namespace

std::string helpFooter() {
    std::string footer;
    for (const Section& section : sections()) {
        footer += footer.empty() ? "" : "\n";
        footer += section.title + ":\n";
        for (const std::string& paragraph : section.paragraphs) {
            footer += wrap(paragraph);
        }
    }
    footer.pop_back(); // CLI11 ends the help with a newline of its own
    return footer;
}

} // namespace kxquery
