/*
 * The stack protector's guard and failure handlers for this library alone, in place of
 * libssp's (MinGW only). libssp seeds its guard through ADVAPI32's random generator each time
 * a module that carries it is loaded; under Wine that made each load of this library, which
 * the provider loads and frees on every query, about four times dearer (docs/performance.md).
 * This seed mixes what the Visual C++ runtime mixes into its /GS cookie: the time, the process
 * and thread ids, the performance counter and an address that ASLR moves.
 * Built without the stack protector (standins/CMakeLists.txt): it sets the guard from the C
 * runtime's start-up, before any protected function of the library has run.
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

/* A call that _FORTIFY_SOURCE checks would have written past its buffer. MinGW's headers
 * declare it as never returning; terminating its own process does not return either, but its
 * declaration does not say so. At once, as the Visual C++ runtime's fast fail: no DLL is
 * told, no handler runs. */
void __chk_fail(void) {
    for (;;) {
        TerminateProcess(GetCurrentProcess(), (UINT)STATUS_STACK_BUFFER_OVERRUN);
    }
}

/* A protected function found its guard overwritten. */
void __stack_chk_fail(void) {
    __chk_fail();
}
