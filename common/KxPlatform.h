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
