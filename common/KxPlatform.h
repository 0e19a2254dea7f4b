#pragma once

// The one place for compiler- and platform-specific spellings. Everything else is plain C++17.

#if defined(_WIN32)
#define KX_DLL_EXPORT __declspec(dllexport)
#define KX_DLL_IMPORT __declspec(dllimport)
#define KX_CDECL __cdecl
#else
#define KX_DLL_EXPORT
#define KX_DLL_IMPORT
#define KX_CDECL
#endif

// A function that the C runtime runs when the module is loaded, before DllMain: GCC's only, for
// the MinGW discovery library stand-in's stack guard (standins/kxfwscan/StackGuard.c).
#if defined(__GNUC__)
#define KX_RUN_AT_LOAD __attribute__((constructor))
#endif

// Ends the process at once with STATUS_STACK_BUFFER_OVERRUN, bypassing every handler, as the
// Visual C++ runtime's __fastfail does on Windows 8 and later (PF_FASTFAIL_AVAILABLE): the
// interrupt that intrinsic issues, for GCC, which has no intrinsic for it.
#if defined(__GNUC__) && defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
#define KX_FAST_FAIL_STACK_OVERRUN() __asm__ volatile("int $0x29" : : "c"(2))
#endif
