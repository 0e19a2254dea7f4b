# Cross build for 32-bit Windows with the MSVC C++ ABI: clang-cl and lld-link for
# i686-pc-windows-msvc, Microsoft's open-source standard library, and at run time the
# msvcp140, vcruntime140 and ucrtbase DLLs that Wine provides. What Visual Studio would bring
# beside the compiler (the closed vcruntime headers, the static part of the runtime, import
# libraries) comes from msvc-wine-runtime/, built inside the build tree (KX_MSVC_WINE below).
# Only the STL's headers are used: the one piece of msvcprt.lib's static part that the modules
# need, std::_Facet_Register, is in msvc-wine-runtime/crt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

set(KX_LLVM_BIN /usr/lib/llvm-14/bin)
set(CMAKE_C_COMPILER ${KX_LLVM_BIN}/clang-cl)
set(CMAKE_CXX_COMPILER ${KX_LLVM_BIN}/clang-cl)
set(CMAKE_LINKER ${KX_LLVM_BIN}/lld-link)
set(CMAKE_AR ${KX_LLVM_BIN}/llvm-lib)
set(CMAKE_MT ${KX_LLVM_BIN}/llvm-mt)
# Debian's llvm-14 has llvm-rc only here; a plain `rc` would be looked for on PATH otherwise.
set(CMAKE_RC_COMPILER ${KX_LLVM_BIN}/llvm-rc)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)

# Microsoft's STL stays outside the repository (docs/building.md).
include(${CMAKE_CURRENT_LIST_DIR}/../modules/KxMsvcPrerequisites.cmake)
if(NOT DEFINED KX_MSVC_STL_DIR)
    set(KX_MSVC_STL_DIR "${KX_DEFAULT_MSVC_STL_DIR}")
endif()
set(KX_MSVC_STL_DIR "${KX_MSVC_STL_DIR}" CACHE PATH
    "Microsoft's STL (its stl folder, holding inc/ and src/)")
kx_msvc_prerequisite_problem(MSVC_STL "${KX_MSVC_STL_DIR}" kx_stl_problem)
if(kx_stl_problem)
    message(FATAL_ERROR "${kx_stl_problem}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KX_MSVC_STL_DIR)

# Tells the project to build the runtime parts from msvc-wine-runtime/.
set(KX_MSVC_WINE ON)

# No system include path at all: /usr/include holds glibc's headers. Every folder is a system
# one, so that /W4 /WX applies to the project's own code only. The shim folder comes first:
# its headers stand in for Visual Studio's or wrap Wine's with #include_next.
set(kx_wine_include /usr/include/wine/wine)
set(kx_includes "/X -imsvc ${CMAKE_CURRENT_LIST_DIR}/../../msvc-wine-runtime/include -imsvc ${KX_MSVC_STL_DIR}/inc")
string(APPEND kx_includes " -imsvc ${kx_wine_include}/msvcrt -imsvc ${kx_wine_include}/windows")
# /Zl: the default-library directives would name Visual Studio's libraries, which are not here.
# /arch:SSE2: clang-cl's i686 default has none, unlike MSVC's. No vectorised algorithms (they
# live in a static library of Visual Studio) and no iterator debugging (Release's layout).
set(kx_flags "-fms-compatibility-version=19.33 /arch:SSE2 /Zl -D_ITERATOR_DEBUG_LEVEL=0")
string(APPEND kx_flags " -D_USE_STD_VECTOR_ALGORITHMS=0 -D_CRT_SECURE_NO_WARNINGS")
set(CMAKE_C_FLAGS_INIT "${kx_flags} ${kx_includes}")
set(CMAKE_CXX_FLAGS_INIT "${kx_flags} ${kx_includes}")
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)
# Version resources include <winver.h>, which comes with Wine's Windows headers.
set(CMAKE_RC_FLAGS_INIT "/I${kx_wine_include}/windows")

# The runtime libraries reach every module through the platform target
# (msvc-wine-runtime/KxMsvcWineRuntime.cmake); none of Visual Studio's defaults (user32.lib and
# friends) exist here.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
# No manifest: nothing here reads one. The hardening options are the project's, for every
# MSVC-ABI build (cmake/modules/KxCompilerOptions.cmake).
set(CMAKE_EXE_LINKER_FLAGS_INIT "/nodefaultlib /manifest:no /entry:mainCRTStartup")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/nodefaultlib /manifest:no /entry:_DllMainCRTStartup@12")

# Try-compiles only compile (nothing to link against before the build), so FindThreads would
# take pthreads for found and GoogleTest would include <pthread.h>; Windows threads it is.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_HAVE_LIBC_PTHREAD "" CACHE INTERNAL "")
set(CMAKE_HAVE_PTHREADS_CREATE "" CACHE INTERNAL "")
set(CMAKE_HAVE_PTHREAD_CREATE "" CACHE INTERNAL "")
set(THREADS_HAVE_PTHREAD_ARG FALSE CACHE INTERNAL "")
