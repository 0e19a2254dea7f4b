/*
 * One function of each kind that the stack protector must guard, built with the options of
 * every image of the tree and exported, so that the hardening check finds each by its name in
 * both ABIs: a char array, which every stack protector guards, and an int array and a local
 * whose address escapes, which GCC guards only with -fstack-protector-strong.
 */

#include "common/KxPlatform.h"

#include <stddef.h>

static void keep(void* bytes, size_t size) {
    (void)bytes;
    (void)size;
}

/* Called through a pointer the compiler cannot see through: each buffer escapes, so each
 * function keeps its buffer on its own stack. */
static void (*volatile escape)(void*, size_t) = keep;

KX_DLL_EXPORT int KX_CDECL kxProbeCharArray(int index) {
    char text[16];
    escape(text, sizeof text);
    return text[index & 15];
}

KX_DLL_EXPORT int KX_CDECL kxProbeIntArray(int index) {
    int values[4];
    escape(values, sizeof values);
    return values[index & 3];
}

KX_DLL_EXPORT int KX_CDECL kxProbeAddressTaken(int index) {
    int value = index;
    escape(&value, sizeof value);
    return value;
}
