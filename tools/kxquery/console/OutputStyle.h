#pragma once

// How kxquery writes text to its standard output. Into a pipe or a file the bytes go as they
// are, for scripts; on a console, where a record's bytes could move the cursor or change the
// colours, values are escaped and the record views may be coloured. Colour is escape
// sequences, so only a console that takes them gets it: any other shows them as text
// ("[31m43[0m") that breaks the columns. Plain text has the same columns.
// Decided from facts alone, so that every case can be tried without a console.

#include <optional>
#include <string_view>

namespace kxquery {

// What standard output turned out to be when kxquery looked.
struct StandardOutput {
    bool console;     // a console, not a pipe or a file
    bool showsColour; // a console that takes escape sequences: it had them on or let them be
                      // turned on
};

// --no-color, or a NO_COLOR environment variable that is set and not empty (no-color.org).
inline bool colourTurnedOff(bool noColorFlag, std::optional<std::string_view> noColorVariable) {
    return noColorFlag || (noColorVariable && !noColorVariable->empty());
}

struct OutputStyle {
    bool escapeValues; // KEY=VALUE values through escapedText
    bool colour;       // the --explain and --compare text coloured
};

// JSON is never coloured, and --no-color turns colour off; neither changes the escaping.
inline OutputStyle outputStyle(const StandardOutput& output, bool json, bool noColour) {
    return {output.console, output.console && output.showsColour && !json && !noColour};
}

} // namespace kxquery
