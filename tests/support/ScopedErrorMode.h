#pragma once

// Sets the process's or the calling thread's error mode for the life of the object and puts
// the previous one back after, as a host would have set it before calling in.

#include <windows.h>

namespace kxtest {

class ScopedErrorMode {
public:
    explicit ScopedErrorMode(UINT mode) : previous_(SetErrorMode(mode)) {}
    ~ScopedErrorMode() { SetErrorMode(previous_); }
    ScopedErrorMode(const ScopedErrorMode&) = delete;
    ScopedErrorMode& operator=(const ScopedErrorMode&) = delete;

private:
    UINT previous_;
};

class ScopedThreadErrorMode {
public:
    explicit ScopedThreadErrorMode(DWORD mode) : previous_(GetThreadErrorMode()) {
        SetThreadErrorMode(mode, nullptr);
    }
    ~ScopedThreadErrorMode() { SetThreadErrorMode(previous_, nullptr); }
    ScopedThreadErrorMode(const ScopedThreadErrorMode&) = delete;
    ScopedThreadErrorMode& operator=(const ScopedThreadErrorMode&) = delete;

private:
    DWORD previous_;
};

} // namespace kxtest
