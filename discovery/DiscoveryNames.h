#pragma once

// How the discovery library is found and called: the setting that names its folder here, its
// file name and entry point in KXDiscovery.h, which the package ships.

#include "KXDiscovery.h"
#include "provider/interface/KxSystemInfo.h"

namespace kx {

// The setting naming the discovery library's folder, which must end with a backslash: the
// file name is appended as it is.
inline constexpr char kBinPathSetting[] = "Directories/BinPath";

} // namespace kx
