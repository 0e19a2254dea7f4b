#pragma once

#include "provider/interface/KxSystemInfo.h"

namespace kx {

// Loads the discovery library from the configured folder, lets it fill record (prepared by
// makeBlankRecord) and releases it again. Each failure after the configuration lookup is
// written to the host's logger as one line. True when the record has been filled.
bool fetchSystemInfo(KxSystemInfo& record);

} // namespace kx
