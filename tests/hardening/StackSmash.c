/*
 * A program that smashes its own stack on request, to show how a smashed stack ends: at once,
 * with STATUS_STACK_BUFFER_OVERRUN (0xC0000409), as the Visual C++ runtime's fast fail ends
 * it, and nothing printed or run after.
 *
 *   kx_stack_smash guarded   overruns a buffer of a function that checks its guard on return
 *   kx_stack_smash checked   overruns one through memcpy, which _FORTIFY_SOURCE checks (MinGW)
 *   kx_stack_smash --exit-code-of MODE
 *                            runs itself with MODE and prints "exit 0x%08lX", the 32-bit code it
 *                            ended with (under Wine, a process's Unix status keeps 8 bits)
 */

#include <windows.h>

#include <stdio.h>
#include <string.h>

/* Read at run time, so that no compiler sees the overrun coming. */
static volatile size_t overrun = 64;
static char source[64];

static void smashGuarded(void) {
    char buffer[16];
    for (size_t index = 0; index < overrun; ++index) {
        ((volatile char*)buffer)[index] = 'x';
    }
}

static void smashChecked(void) {
    char buffer[16];
    memcpy(buffer, source, overrun);
    printf("%.1s", buffer);
}

static int exitCodeOf(const char* mode) {
    char program[MAX_PATH];
    char command[MAX_PATH + 64];
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    DWORD code = 0;
    if (GetModuleFileNameA(NULL, program, MAX_PATH) == 0 ||
        snprintf(command, sizeof command, "\"%s\" %s", program, mode) >= (int)sizeof command) {
        return 2;
    }
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(program, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "cannot start %s: error %lu\n", command, GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    printf("exit 0x%08lX\n", code);
    return 0;
}

/* Called through pointers that the compiler cannot see through, so that each smashing function
 * keeps a frame of its own, with its own check on return. */
static struct {
    const char* name;
    void (*volatile smash)(void);
} modes[] = {{"guarded", smashGuarded}, {"checked", smashChecked}};

int main(int argc, char** argv) {
    memset(source, 'x', sizeof source);
    if (argc == 3 && strcmp(argv[1], "--exit-code-of") == 0) {
        return exitCodeOf(argv[2]);
    }
    for (size_t index = 0; argc == 2 && index < sizeof modes / sizeof modes[0]; ++index) {
        if (strcmp(argv[1], modes[index].name) == 0) {
            modes[index].smash();
            /* Reached only if nothing caught the overrun. */
            printf("returned from the smashed function\n");
            return 0;
        }
    }
    fprintf(stderr, "usage: kx_stack_smash guarded|checked|--exit-code-of MODE\n");
    return 2;
}
