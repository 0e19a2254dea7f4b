/*
 * The test runtime's __security_init_cookie (msvc-wine-runtime/crt/crt_common.cpp) keeps a
 * cookie that the loader set, as Windows sets the one that the load configuration registers,
 * and replaces only the built-in default, with neither the default nor 0. It changes the
 * cookie that guarded functions check on return, so none of its functions holds a buffer or a
 * local whose address escapes: /GS guards none of them.
 */

#include <stdint.h>
#include <stdio.h>

#define KX_DEFAULT_COOKIE ((uintptr_t)0xBB40E64E)
#define KX_LOADERS_COOKIE ((uintptr_t)0x5A3C9600)

extern uintptr_t __security_cookie;
extern uintptr_t __security_cookie_complement;
void __cdecl __security_init_cookie(void);

/* The cookie after the runtime's start-up found this one. */
static uintptr_t initialisedFrom(uintptr_t cookie) {
    __security_cookie = cookie;
    __security_init_cookie();
    return __security_cookie;
}

int main(void) {
    const uintptr_t running = __security_cookie;
    const uintptr_t kept = initialisedFrom(KX_LOADERS_COOKIE);
    const uintptr_t keptComplement = __security_cookie_complement;
    const uintptr_t replaced = initialisedFrom(KX_DEFAULT_COOKIE);
    initialisedFrom(running);
    printf("running 0x%08lX, a loader's 0x%08lX kept as 0x%08lX, the default replaced by 0x%08lX\n",
           (unsigned long)running, (unsigned long)KX_LOADERS_COOKIE, (unsigned long)kept,
           (unsigned long)replaced);
    const int failed = running == KX_DEFAULT_COOKIE || kept != KX_LOADERS_COOKIE ||
                       keptComplement != ~KX_LOADERS_COOKIE || replaced == KX_DEFAULT_COOKIE ||
                       replaced == 0;
    return failed ? 1 : 0;
}
