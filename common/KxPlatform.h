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
