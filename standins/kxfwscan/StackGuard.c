/*
 * The stack protector's guard for this library alone, in place of libssp's (MinGW only; the
 * failure handlers are every image's, common/StackGuardFailure.c). libssp seeds its guard
 * through ADVAPI32's random generator each time a module that carries it is loaded; under Wine that
 * made each load of this library, which the provider loads and frees on every query, about four
 * times dearer (docs/performance.md). This seed mixes what the Visual C++ runtime mixes into its
 * /GS cookie: the time, the process and thread ids, the performance counter and an address that
 * ASLR moves. Built without the stack protector (standins/CMakeLists.txt): it sets the guard from
 * the C runtime's start-up, before any protected function of the library has run.
 */

#include "common/KxPlatform.h"

#include <windows.h>

#include <stdint.h>

uintptr_t __stack_chk_guard = 0x2B992DDF;

KX_RUN_AT_LOAD static void seedStackGuard(void) {
    FILETIME time;
    LARGE_INTEGER counter;
    uintptr_t seed;
    GetSystemTimeAsFileTime(&time);
    QueryPerformanceCounter(&counter);
    seed = (uintptr_t)time.dwLowDateTime ^ (uintptr_t)time.dwHighDateTime;
    seed ^= (uintptr_t)GetCurrentProcessId() ^ ((uintptr_t)GetCurrentThreadId() << 16);
    seed ^= (uintptr_t)counter.LowPart ^ (uintptr_t)counter.HighPart;
    seed ^= (uintptr_t)&seed;
    /* A zero low byte, as glibc's guard has: an overrun by a string copy cannot write it back
     * unchanged. */
    seed &= ~(uintptr_t)0xFF;
    if (seed != 0) {
        __stack_chk_guard = seed;
    }
}
