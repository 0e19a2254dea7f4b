/*
 * A Windows program that fails the ways a test program can: it dies of an unhandled exception
 * (access-violation), overflows its stack (stack-overflow) or never ends (hang), after one line
 * on stdout that names what it does. The Wine harness's self-test runs it. Written in C so
 * that it needs no runtime beyond the system's.
 */

#include <windows.h>

#include <stdio.h>
#include <string.h>

/* Volatile, so that the compiler cannot see that it is null and drop or change the write. */
static volatile int* volatile nowhere = NULL;

static void accessViolation(void) {
    *nowhere = 1;
}

/* Each call keeps a page of stack and adds to the result after the call returns, so the
 * recursion cannot become a loop; the depth it is given is never reached. */
static int deeper(volatile char* caller, unsigned long depth) {
    volatile char frame[4096];
    frame[0] = caller[0];
    frame[1] = 1;
    return depth == 0 ? frame[0] : deeper(frame, depth - 1) + frame[1];
}

static void stackOverflow(void) {
    volatile char start[1] = {0};
    deeper(start, (unsigned long)-1);
}

static void hang(void) {
    Sleep(INFINITE);
}

static const struct {
    const char* name;
    void (*fail)(void);
} kFailures[] = {
    {"access-violation", accessViolation},
    {"stack-overflow", stackOverflow},
    {"hang", hang},
};

int main(int argc, char** argv) {
    size_t index;
    for (index = 0; argc == 2 && index < sizeof kFailures / sizeof kFailures[0]; ++index) {
        if (strcmp(argv[1], kFailures[index].name) == 0) {
            printf("harness fixture: %s\n", kFailures[index].name);
            fflush(stdout);
            kFailures[index].fail();
            return 0;
        }
    }
    fprintf(stderr, "usage: HarnessFixture access-violation|stack-overflow|hang\n");
    return 2;
}
