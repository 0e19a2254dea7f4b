#pragma once

// The discovery library as the provider finds and calls it: KXFwScan.dll in the folder of the
// setting Directories/BinPath, and its entry point, looked up by its plain name. The package
// ships this header in include/, so that a host's own failure tests can build a fake
// discovery library, which the provider calls exactly as it calls the real one: a library
// that defines KX_BUILDING_DISCOVERY_LIBRARY while it builds exports GetUpdKxInfo by
// defining it,
//
//     int __cdecl GetUpdKxInfo(kx::KxSystemInfo*) {
//         return 5; // logged: "Failed getting values from GetUpdKxInfo. Error code : 5"
//     }
//
// It includes nothing and keeps to C++14, as KXProvider.h does.

#if defined(KX_BUILDING_DISCOVERY_LIBRARY)
#define KX_DISCOVERY_API __declspec(dllexport)
#else
#define KX_DISCOVERY_API
#endif

namespace kx {

// The 448-byte system information record. The provider hands it over all zero but for its
// first four bytes, the record's size (448, little-endian), and reads it only after a call
// that returned 0.
struct KxSystemInfo;

// The setting naming the discovery library's folder, which must end with a backslash: the
// file name is appended as it is.
constexpr char kBinPathSetting[] = "Directories/BinPath";
constexpr char kDiscoveryLibraryName[] = "KXFwScan.dll";
constexpr char kDiscoveryEntryName[] = "GetUpdKxInfo";

} // namespace kx

// Fills the record in place and returns 0, or returns an error code, which the provider logs
// as an unsigned 32-bit number.
extern "C" KX_DISCOVERY_API int __cdecl GetUpdKxInfo(kx::KxSystemInfo* record);

namespace kx {

// The type the provider calls the entry point through, taken from the declaration above: the
// declaration the package ships is the one the provider is built with.
using GetUpdKxInfoFn = decltype(&::GetUpdKxInfo);

} // namespace kx
