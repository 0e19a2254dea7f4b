/*
 * Derives escaping from the console alone, and colour from four conditions together.
 */
#include "OutputStyle.h"

namespace kxquery {

OutputStyle outputStyle(const StandardOutput& output, bool json, bool noColour) {
    return {output.console, output.console && output.showsColour && !json && !noColour};
}

} // namespace kxquery
