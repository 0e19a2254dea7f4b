#pragma once

// Sets the calling thread's error mode for the life of the object and puts the previous one
// back after. The thread's mode, not the process's: queries run on several threads at once,
// and saving and restoring the process-wide mode from each of them loses the host's mode.

#include <windows.h>

namespace kx {

class ScopedThreadErrorMode {
public:
    explicit ScopedThreadErrorMode(DWORD mode)
        : set_(SetThreadErrorMode(mode, &previous_) != FALSE) {}
    ~ScopedThreadErrorMode() {
        if (set_) {
            SetThreadErrorMode(previous_, nullptr);
        }
    }
    ScopedThreadErrorMode(const ScopedThreadErrorMode&) = delete;
    ScopedThreadErrorMode& operator=(const ScopedThreadErrorMode&) = delete;

private:
    DWORD previous_ = 0;
    // Whether the mode was set, and so has a previous one to put back.
    bool set_;
};

} // namespace kx
