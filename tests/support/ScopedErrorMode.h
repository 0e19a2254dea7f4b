#pragma once

// Sets the process's error mode for the life of the object and puts the previous one back
// after, as a host would have set it before calling in. The calling thread's mode is the
// provider's own ScopedThreadErrorMode.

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

} // namespace kxtest
