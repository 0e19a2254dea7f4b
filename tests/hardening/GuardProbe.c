/*
 * Loads each DLL named and prints the word at the offset given beside it once the DLL's own
 * start-up has run: the stack guard (MinGW) or cookie (MSVC ABI) that its functions check in
 * this process. An offset is hexadecimal, from the DLL's base.
 *
 *   kx_guard_probe DLL OFFSET [DLL OFFSET]...
 */

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        fprintf(stderr, "usage: kx_guard_probe DLL OFFSET [DLL OFFSET]...\n");
        return 2;
    }
    for (int index = 1; index + 1 < argc; index += 2) {
        /* Its imports from its own folder, as the provider and a careful host load it. */
        const HMODULE module = LoadLibraryExA(argv[index], NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module == NULL) {
            fprintf(stderr, "cannot load %s: error %lu\n", argv[index], GetLastError());
            return 1;
        }
        const uintptr_t offset = (uintptr_t)strtoul(argv[index + 1], NULL, 16);
        printf("0x%08lX\n", (unsigned long)*(const uintptr_t*)((const char*)module + offset));
    }
    return 0;
}
