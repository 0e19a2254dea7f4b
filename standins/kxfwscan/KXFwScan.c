/*
 * A stand-in for the discovery library. It checks that the record it is handed is fresh
 * (size field 448, every other byte zero), then fills it from the raw 448-byte file named by
 * KXFWSCAN_RECORD, or with a built-in sample when that is unset. KXFWSCAN_RESULT, a signed
 * decimal that fits an int, overrides the result. Each time it is loaded into a process it adds one
 * to KXFWSCAN_LOADS there, when that is set, so that tests can tell whether it was loaded at all;
 * where KXFWSCAN_LOAD_ERROR_MODE and KXFWSCAN_CALL_ERROR_MODE are set, it writes its thread's
 * error mode into them while it is loaded and when it is called.
 * Written in C so that loading it pulls in no C++ runtime.
 */

#include "common/KxPlatform.h"

#include <windows.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "KXFwScanControl.h"
#include "SampleRecord.h"

/* Environment values longer than this are treated as unusable. */
#define KXFWSCAN_MAX_SETTING 4096

/* A variable's name as the wide API takes it. */
#define KXFWSCAN_WIDE_TEXT(text) L##text
#define KXFWSCAN_WIDE(text) KXFWSCAN_WIDE_TEXT(text)

/* Whether a value of this length, as GetEnvironmentVariable gives it, is set and usable. */
static int usableSetting(DWORD length) {
    return length > 0 && length < KXFWSCAN_MAX_SETTING;
}

static int readSetting(const char* name, char* buffer) {
    return usableSetting(GetEnvironmentVariableA(name, buffer, KXFWSCAN_MAX_SETTING));
}

/* A setting as UTF-16 text, for a file name in any language. */
static int readWideSetting(const wchar_t* name, wchar_t* buffer) {
    return usableSetting(GetEnvironmentVariableW(name, buffer, KXFWSCAN_MAX_SETTING));
}

static int checkBlankRecord(const unsigned char* record) {
    size_t index;
    unsigned long sizeField = (unsigned long)record[0] | ((unsigned long)record[1] << 8) |
                              ((unsigned long)record[2] << 16) | ((unsigned long)record[3] << 24);
    if (sizeField != KX_RECORD_SIZE) {
        return KXFWSCAN_BAD_SIZE_FIELD;
    }
    for (index = 4; index < KX_RECORD_SIZE; ++index) {
        if (record[index] != 0) {
            return KXFWSCAN_RECORD_NOT_BLANK;
        }
    }
    return KXFWSCAN_OK;
}

/* Reads the whole file first, so that a short or long file leaves the record untouched. The
 * name is read as UTF-16, so that a record in a folder of any language replays. */
static int fillFromFile(const wchar_t* path, unsigned char* record) {
    unsigned char contents[KX_RECORD_SIZE + 1];
    size_t length;
    FILE* file = _wfopen(path, L"rb");
    if (file == NULL) {
        return KXFWSCAN_RECORD_FILE_UNREADABLE;
    }
    length = fread(contents, 1, sizeof contents, file);
    if (ferror(file)) {
        fclose(file);
        return KXFWSCAN_RECORD_FILE_UNREADABLE;
    }
    fclose(file);
    if (length != KX_RECORD_SIZE) {
        return KXFWSCAN_RECORD_FILE_WRONG_SIZE;
    }
    memcpy(record, contents, KX_RECORD_SIZE);
    return KXFWSCAN_OK;
}

/* The override, when the variable is set at all: set but empty, or to anything but a decimal
 * that fits the int the entry point returns, it is a mistake to report, not an absent override.
 * The variable's absence is the one thing that leaves GetLastError at ERROR_ENVVAR_NOT_FOUND.
 * strtol's long is the int's 32 bits on Windows, so its ERANGE is the range check; strtoll
 * would import 64-bit arithmetic from libgcc's DLL in the MinGW build. */
_Static_assert(sizeof(long) == sizeof(int), "strtol's range is the result's");

static int resultOverride(int result) {
    char setting[KXFWSCAN_MAX_SETTING];
    char* end;
    long code;
    DWORD length;
    SetLastError(ERROR_SUCCESS);
    length = GetEnvironmentVariableA(KXFWSCAN_RESULT_VARIABLE, setting, KXFWSCAN_MAX_SETTING);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return result;
    }
    if (length == 0 || length >= KXFWSCAN_MAX_SETTING) {
        return KXFWSCAN_BAD_RESULT_SETTING;
    }
    errno = 0;
    code = strtol(setting, &end, 10);
    if (end == setting || *end != '\0' || errno == ERANGE) {
        return KXFWSCAN_BAD_RESULT_SETTING;
    }
    return (int)code;
}

static void countLoad(void) {
    char setting[KXFWSCAN_MAX_SETTING];
    char count[16];
    if (readSetting(KXFWSCAN_LOADS_VARIABLE, setting)) {
        sprintf(count, "%lu", strtoul(setting, NULL, 10) + 1);
        SetEnvironmentVariableA(KXFWSCAN_LOADS_VARIABLE, count);
    }
}

static void recordErrorMode(const char* variable) {
    char setting[KXFWSCAN_MAX_SETTING];
    char mode[16];
    if (readSetting(variable, setting)) {
        sprintf(mode, "%lu", (unsigned long)GetThreadErrorMode());
        SetEnvironmentVariableA(variable, mode);
    }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        countLoad();
        recordErrorMode(KXFWSCAN_LOAD_ERROR_MODE_VARIABLE);
    }
    return TRUE;
}

int KX_CDECL GetUpdKxInfo(unsigned char* record) {
    wchar_t path[KXFWSCAN_MAX_SETTING];
    int result;
    recordErrorMode(KXFWSCAN_CALL_ERROR_MODE_VARIABLE);
    if (record == NULL) {
        return KXFWSCAN_NO_RECORD;
    }
    result = checkBlankRecord(record);
    if (result != KXFWSCAN_OK) {
        return result;
    }
    if (readWideSetting(KXFWSCAN_WIDE(KXFWSCAN_RECORD_VARIABLE), path)) {
        result = fillFromFile(path, record);
    } else {
        fillSampleRecord(record);
    }
    return result != KXFWSCAN_OK ? result : resultOverride(KXFWSCAN_OK);
}
