# Cross build for 32-bit Windows with MinGW-w64 (posix thread model: std::mutex and
# GoogleTest need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KX_MINGW_PREFIX}-windres)
# The package rules and tests call these binutils; named here, never looked for.
set(CMAKE_OBJCOPY ${KX_MINGW_PREFIX}-objcopy)
set(CMAKE_OBJDUMP ${KX_MINGW_PREFIX}-objdump)
set(CMAKE_ADDR2LINE ${KX_MINGW_PREFIX}-addr2line)

set(CMAKE_FIND_ROOT_PATH /usr/${KX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

