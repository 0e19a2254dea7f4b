# The project version, where the programs and the Windows version resources read it.

set(KX_PRODUCT_NAME "KX value provider")

# The C++ binary interface of the build, and the compiler that made it. TN_GetValue takes the
# host's std::string and std::vector, so a host can use only a provider of its own interface:
# this is what a support engineer must read off a DLL. clang-cl keeps MSVC's interface but is
# not Visual Studio's compiler, and says so.
if(MSVC)
    set(KX_BUILD_ABI "MSVC with Microsoft's STL")
elseif(MINGW)
    set(KX_BUILD_ABI "MinGW-w64 GCC with libstdc++")
else()
    set(KX_BUILD_ABI "native ${CMAKE_SYSTEM_NAME}, for no Windows host")
endif()
# GCC's release as the compiler's own plugin header states it (GCCPLUGIN_VERSION_*). Debian
# builds its MinGW-w64 GCC with the base version "12-posix", so that compiler's macros, and
# CMAKE_CXX_COMPILER_VERSION with them, say 12.0.0 for what is GCC 12.2.0. Without the header,
# or where it names another major version, CMake's version stands.
function(kx_gcc_release out)
    set(${out} ${CMAKE_CXX_COMPILER_VERSION} PARENT_SCOPE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=plugin
                    OUTPUT_VARIABLE plugin OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    set(header ${plugin}/include/plugin-version.h)
    if(NOT status EQUAL 0 OR NOT IS_ABSOLUTE "${plugin}" OR NOT EXISTS ${header})
        return()
    endif()
    file(STRINGS ${header} lines REGEX "^#define GCCPLUGIN_VERSION_(MAJOR|MINOR|PATCHLEVEL) ")
    foreach(part MAJOR MINOR PATCHLEVEL)
        if(NOT lines MATCHES "GCCPLUGIN_VERSION_${part} +([0-9]+)")
            return()
        endif()
        set(${part} ${CMAKE_MATCH_1})
    endforeach()
    if(CMAKE_CXX_COMPILER_VERSION MATCHES "^${MAJOR}\\.")
        set(${out} ${MAJOR}.${MINOR}.${PATCHLEVEL} PARENT_SCOPE)
    endif()
endfunction()

if(MSVC AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(KX_BUILD_COMPILER "clang-cl ${CMAKE_CXX_COMPILER_VERSION} (LLVM, not Visual Studio's cl)")
elseif(MSVC)
    set(KX_BUILD_COMPILER "Visual Studio's cl ${CMAKE_CXX_COMPILER_VERSION}")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    kx_gcc_release(kx_gcc_version)
    set(KX_BUILD_COMPILER "GCC ${kx_gcc_version}")
else()
    set(KX_BUILD_COMPILER "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
endif()
set(KX_BUILD_IDENTITY "C++ ABI: ${KX_BUILD_ABI}; compiler: ${KX_BUILD_COMPILER}")

# KxVersion.h: the version and the build as the programs print them. The resource scripts go
# beside it.
set(KX_VERSION_DIR ${CMAKE_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../templates/KxVersion.h.in ${KX_VERSION_DIR}/KxVersion.h @ONLY)
add_library(kx_version INTERFACE)
target_include_directories(kx_version INTERFACE ${KX_VERSION_DIR})

if(WIN32)
    enable_language(RC)
endif()
set(KX_VERSION_FILE_TYPE_SHARED_LIBRARY VFT_DLL)
set(KX_VERSION_FILE_TYPE_EXECUTABLE VFT_APP)

# Gives a Windows target a version resource: the project version, or the VERSION given (a
# test fixture's), the description given with the build's C++ interface after it (Explorer
# shows FileDescription; Comments, which kxquery --version reads, names the compiler too), and
# the file's own name as InternalName and OriginalFilename.
function(kx_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "VERSION" "")
    set(KX_VERSION ${PROJECT_VERSION})
    if(arg_VERSION)
        set(KX_VERSION ${arg_VERSION})
    endif()
    # Windows writes a version as four numbers; a version without a tweak has 0 there.
    if(NOT KX_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\.([0-9]+))?$")
        message(FATAL_ERROR "kx_version_resource: ${KX_VERSION} is not major.minor.patch[.tweak]")
    endif()
    set(tweak 0)
    if(CMAKE_MATCH_5)
        set(tweak ${CMAKE_MATCH_5})
    endif()
    set(KX_VERSION_BINARY "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${tweak}")
    get_target_property(type ${target} TYPE)
    set(KX_VERSION_FILE_TYPE ${KX_VERSION_FILE_TYPE_${type}})
    if(NOT KX_VERSION_FILE_TYPE)
        message(FATAL_ERROR "kx_version_resource: ${target} is a ${type}, not a DLL or a program")
    endif()
    set(KX_VERSION_DESCRIPTION "${description} (${KX_BUILD_ABI})")
    set(KX_VERSION_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
    set(KX_VERSION_INTERNAL_NAME "$<TARGET_FILE_BASE_NAME:${target}>")
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../templates/VersionInfo.rc.in
                   ${KX_VERSION_DIR}/${target}.rc.in @ONLY)
    # The file name is known only when the build is generated.
    file(GENERATE OUTPUT ${KX_VERSION_DIR}/${target}.rc INPUT ${KX_VERSION_DIR}/${target}.rc.in)
    set_source_files_properties(${KX_VERSION_DIR}/${target}.rc PROPERTIES GENERATED TRUE)
    target_sources(${target} PRIVATE ${KX_VERSION_DIR}/${target}.rc)
endfunction()
