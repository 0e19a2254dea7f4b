#pragma once

// The process's current folder, set for the life of the object and put back after: where a
// host may have been started from, which the loader must never search for the discovery
// library or its imports.

#include <windows.h>

#include <stdexcept>
#include <string>

namespace kxtest {

class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder) : previous_(current()) {
        if (!SetCurrentDirectoryA(folder.c_str())) {
            throw std::runtime_error("cannot make " + folder + " the current folder");
        }
    }
    ~ScopedCurrentFolder() { SetCurrentDirectoryA(previous_.c_str()); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    static std::string current() {
        std::string folder(GetCurrentDirectoryA(0, nullptr), '\0');
        folder.resize(GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), &folder[0]));
        return folder;
    }

    std::string previous_;
};

} // namespace kxtest
