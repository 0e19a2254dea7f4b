#pragma once

// How the discovery library is found and called.

#include "KxPlatform.h"
#include "KxSystemInfo.h"

namespace kx {

// The setting naming the discovery library's folder, which must end with a backslash: the
// file name is appended as it is.
inline constexpr char kBinPathSetting[] = "Directories/BinPath";
inline constexpr char kDiscoveryLibraryName[] = "KXFwScan.dll";
inline constexpr char kDiscoveryEntryName[] = "GetUpdKxInfo";

// Fills the record in place; 0 on success, otherwise an error code.
using GetUpdKxInfoFn = int(KX_CDECL*)(KxSystemInfo* record);

} // namespace kx
