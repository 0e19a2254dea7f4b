/*
 * A Windows program that holds a file open and shares it with no one, as an editor or a copy
 * still under way may: FileHolder.exe <path> (8-bit, as the tests name it) opens the file, writes
 * "held" on stdout and keeps it until its standard input ends. The kxquery tests run other programs
 * on the file meanwhile. Written in C so that it needs no runtime beyond the system's.
 */

#include <windows.h>

#include <stdio.h>

int main(int argc, char** argv) {
    HANDLE file;
    char rest[256];
    DWORD read;
    if (argc != 2) {
        fputs("usage: FileHolder.exe <path>\n", stderr);
        return 2;
    }
    file = CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "cannot open the file: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    fputs("held\n", stdout);
    fflush(stdout);
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), rest, sizeof rest, &read, NULL) && read > 0) {
    }
    CloseHandle(file);
    return 0;
}
