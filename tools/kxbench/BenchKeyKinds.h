#pragma once

// The key kinds both benchmarks measure, one key for each text form and each lookup the
// provider makes: kxbench times them through the DLL, kx_record_bench times the record-to-text
// step alone, and their tables line up by kind name.

namespace kxbench {

struct BenchKeyKind {
    const char* name;
    const char* key;
    // Whether the kind's floor includes the identifier's Boost.Format (BareIdentifier.h).
    bool formatsIdentifier = false;
};

inline constexpr BenchKeyKind kBenchKeyKinds[] = {
    {"decimal", "KX_System.ChipsetVersion"},
    {"version", "KX_System.FWVersion"},
    {"identifier", "KX_System.OEMId", true},
    {"manufacturer", "KX_System.SystemManufacturer"},
    {"component", "KX_System.Firmware.LOCL.FwVer"},
    {"unknown", "KX_System.NotAKey"},
};

} // namespace kxbench
