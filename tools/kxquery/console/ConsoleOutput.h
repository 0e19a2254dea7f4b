#pragma once

// Whether a handle is a console, asked the one way Windows answers it: only a console has a
// console mode. Consoles that can show escape sequences as colour are switched to it.

#include "OutputStyle.h"

#include <windows.h>

namespace kxquery {

StandardOutput probeOutput(HANDLE output);

} // namespace kxquery
