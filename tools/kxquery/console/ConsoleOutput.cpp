/*
 * GetConsoleMode fails for a pipe or file, so its success marks a console; colour then needs
 * escape processing already on or newly enabled.
 */
#include "ConsoleOutput.h"

namespace kxquery {

StandardOutput probeOutput(HANDLE output) {
    DWORD mode = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) {
        return {false, false};
    }
    const bool colour = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                        SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    return {true, colour};
}

} // namespace kxquery
