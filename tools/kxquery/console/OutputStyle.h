#pragma once

// How kxquery writes text to its standard output. Into a pipe or a file the bytes go as they
// are, for scripts; on a console, where a record's bytes could move the cursor or change the
// colours, values are escaped and the record views may be coloured.

namespace kxquery {

// What standard output turned out to be when kxquery looked.
struct StandardOutput {
    bool console;     // a console, not a pipe or a file
    bool showsColour; // a console that shows escape sequences as colour
};

struct OutputStyle {
    bool escapeValues; // KEY=VALUE values through escapedText
    bool colour;       // the --explain and --compare text coloured
};

// JSON is never coloured, and --no-color turns colour off; neither changes the escaping.
inline OutputStyle outputStyle(const StandardOutput& output, bool json, bool noColour) {
    return {output.console, output.console && output.showsColour && !json && !noColour};
}

} // namespace kxquery
