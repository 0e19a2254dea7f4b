#ifndef KXFWSCAN_CONTROL_H
#define KXFWSCAN_CONTROL_H

/*
 * How tests and tools steer the stand-in discovery library: the environment variables it
 * reads in the process that loads it, and the codes its GetUpdKxInfo returns. Plain C, so that
 * the stand-in, the broken fixtures, the C++ tests and kxquery share one copy; the Python tool
 * tests read the same lines from this file.
 */

/* The raw 448-byte file copied into the record; the built-in sample when unset. */
#define KXFWSCAN_RECORD_VARIABLE "KXFWSCAN_RECORD"
/* A signed 32-bit decimal that replaces the result of a call that got that far; set empty, or
 * to anything else, it gives KXFWSCAN_BAD_RESULT_SETTING. */
#define KXFWSCAN_RESULT_VARIABLE "KXFWSCAN_RESULT"
/* Where set, one is added to it each time the stand-in is loaded into the process. */
#define KXFWSCAN_LOADS_VARIABLE "KXFWSCAN_LOADS"
/* Where set, the stand-in writes its thread's error mode there, in decimal, while it is being
 * loaded (DllMain on process attach) and when GetUpdKxInfo is called: the modes that a
 * critical error in the library's own loading or work would meet. */
#define KXFWSCAN_LOAD_ERROR_MODE_VARIABLE "KXFWSCAN_LOAD_ERROR_MODE"
#define KXFWSCAN_CALL_ERROR_MODE_VARIABLE "KXFWSCAN_CALL_ERROR_MODE"

enum KxFwScanResult {
    KXFWSCAN_OK = 0,
    KXFWSCAN_RECORD_FILE_UNREADABLE = 2,  /* ERROR_FILE_NOT_FOUND */
    KXFWSCAN_RECORD_NOT_BLANK = 13,       /* ERROR_INVALID_DATA */
    KXFWSCAN_RECORD_FILE_WRONG_SIZE = 24, /* ERROR_BAD_LENGTH */
    KXFWSCAN_BAD_SIZE_FIELD = 87,         /* ERROR_INVALID_PARAMETER */
    KXFWSCAN_BAD_RESULT_SETTING = 160,    /* ERROR_BAD_ARGUMENTS */
    KXFWSCAN_NO_RECORD = 1784             /* ERROR_INVALID_USER_BUFFER */
};

#endif
