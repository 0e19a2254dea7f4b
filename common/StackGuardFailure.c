/*
 * What a MinGW image does when its stack guard, or a call that _FORTIFY_SOURCE checks, finds
 * an overrun: it ends its process at once with STATUS_STACK_BUFFER_OVERRUN (0xC0000409), as
 * the Visual C++ runtime's fast fail does. No message is written, no DLL is told and no handler
 * runs in a process whose stack is known to be corrupt; libssp's own handlers print and then
 * abort. ld's --wrap sends every call of __stack_chk_fail and __chk_fail here
 * (KxCompilerOptions.cmake); libssp still holds and seeds the guard. Built without the stack
 * protector.
 */

#include "common/KxPlatform.h"

#include <windows.h>

/* PF_FASTFAIL_AVAILABLE, which older headers do not name. */
#define KX_FASTFAIL_AVAILABLE 23

void __wrap___chk_fail(void);
void __wrap___stack_chk_fail(void);

/* MinGW's headers declare __chk_fail as never returning; terminating its own process does not
 * return either, but its declaration does not say so, hence the loop. */
void __wrap___chk_fail(void) {
    if (IsProcessorFeaturePresent(KX_FASTFAIL_AVAILABLE)) {
        KX_FAST_FAIL_STACK_OVERRUN();
    }
    for (;;) {
        TerminateProcess(GetCurrentProcess(), (UINT)STATUS_STACK_BUFFER_OVERRUN);
    }
}

void __wrap___stack_chk_fail(void) {
    __wrap___chk_fail();
}
