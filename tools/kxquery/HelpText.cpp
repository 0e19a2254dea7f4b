#include "HelpText.h"

#include "ComponentLookup.h"
#include "FixedKeys.h"
#include "KeyCatalog.h"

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
          "the provider gave them, for scripts; on a console every byte outside printable "
          "ASCII, and the backslash, is written as \\xNN, so that a record's bytes cannot "
          "drive the terminal. Keys without a value are named on standard error, with the key "
          "a misspelt one was probably meant to be, as are the provider's log lines; when "
          "every key fails the same way on the road to the discovery library, its log line is "
          "shown once with what it means. --json prints one object instead, key to value or "
          "null; bytes that are not valid UTF-8 are replaced by U+FFFD.",
          "Files may be named in any language. The bin path goes to the provider as its "
          "setting holds it, 8-bit text: a bin path that is empty or lacks the closing "
          "backslash gets a warning."}},
        {"--explain",
         {"The record the discovery library in the bin path hands out (or the --record file), "
          "one line per field in offset order: offset, width, name, the bytes in hex, then "
          "KEY=VALUE where a key selects the field, or \"not read\" where the provider never "
          "looks. Then each component entry: its code as text and in hex, and what the keys "
          "make of it (selected; not selected: an earlier entry has the same code, or the keys "
          "ask for another spelling; empty; unknown code).",
          "--json prints the record as one JSON document instead. kxquery.schema.json, beside "
          "kxquery.exe, describes it member by member (JSON Schema, draft 2020-12), as it does "
          "the JSON of --compare and of the queries."}},
        {"--compare FILE1 FILE2",
         {"The fields and component entries of two captured records whose bytes or values "
          "differ, \"-\" for FILE1 and \"+\" for FILE2, with ^^ under each byte that differs "
          "and the offsets of those bytes (\"bytes 12-14 differ\"); nothing when the records "
          "are equal.",
          "--json prints the differences as one JSON document instead, the one "
          "kxquery.schema.json describes for --compare.",
          "Both modes colour their text only when standard output is a console, never in a "
          "pipe or with --json; --no-color turns colour off. Their text shows every byte of a "
          "value outside printable ASCII, and the backslash, as \\xNN."}},
        {"Exit status",
         {"Queries: 0 every key answered; 1 some key has no value; 2 usage, a file, the "
          "provider or the discovery road failed.",
          "--compare: 0 the records are equal; 1 they differ; 2 an error.",
          "--explain and --capture: 0, or 2 on an error.",
          "--version: 2 for a provider that is missing, unreadable or of the other C++ ABI; "
          "0 otherwise, a provider without a version resource included."}},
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
