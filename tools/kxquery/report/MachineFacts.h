#pragma once

// What the report says of the machine kxquery runs on: only what the system reports of
// itself, and the current folder, which decides what a relative bin path names.

#include <optional>
#include <string>

namespace kxquery {

struct MachineFacts {
    // RtlGetVersion's, which no compatibility shim changes as it does GetVersionEx's:
    // "10.0.19045", and the service pack text where there is one.
    std::string windowsVersion;
    std::string servicePack;
    std::optional<std::string> wineVersion; // ntdll's wine_get_version, only under Wine
    unsigned ansiCodePage;                  // the code page the bin path setting is read in
    std::string currentFolder;
};

MachineFacts machineFacts();

} // namespace kxquery
