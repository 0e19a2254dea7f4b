#pragma once

// The folder of the running program, with its trailing backslash: where the provider, the
// runtime DLLs and the stand-ins are deployed beside it.

#include <windows.h>

#include <string>

namespace kxtools {

// The folder beside the program that holds the stand-in discovery library with its built-in
// sample, named so that nobody takes it for the real library. The build sets its name.
constexpr char kSampleDiscoveryFolder[] = KX_SAMPLE_DISCOVERY_FOLDER "\\";

inline std::string programFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program(path, length);
    return program.substr(0, program.find_last_of("\\/") + 1);
}

} // namespace kxtools
