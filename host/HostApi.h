#pragma once

// How the host services cross the DLL boundary. One of the headers the package ships in
// include/, so it includes nothing: the library that implements the services defines
// KX_BUILDING_HOST_SERVICES while it builds, to export them; the provider and every other
// user import them.

#if defined(KX_BUILDING_HOST_SERVICES)
#define KX_HOST_API __declspec(dllexport)
#else
#define KX_HOST_API __declspec(dllimport)
#endif
