#pragma once

#include "KxPlatform.h"

// The host services live in the host's own library; only the stand-in build exports them.
#if defined(KX_BUILDING_HOST_SERVICES)
#define KX_HOST_API KX_DLL_EXPORT
#else
#define KX_HOST_API KX_DLL_IMPORT
#endif
