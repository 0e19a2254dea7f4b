# The MSVC-ABI tree's third-party libraries at the versions that vcpkg's pinned baseline
# (vcpkg.json) gives the Visual Studio build. CLI11, GoogleTest and nlohmann-json come from
# their upstream sources at those versions (KX_VCPKG_BASELINE_DIR). Each is configured with the
# options of its vcpkg port, built with this tree's toolchain by its own CMake build and
# installed into a prefix inside the build tree, all while this tree configures, so that
# KxDependencies.cmake finds them through their own config files exactly as it finds vcpkg's.
# A library is built again only when its command line, the toolchain or the shim headers change.
#
# Boost.Format stays on Debian's 1.74 headers, on purpose: 1.87 differs from it in a few lines
# only. Debian ships no config file for it, so one is written into the same prefix.
include(CMakePackageConfigHelpers)

include(KxMsvcPrerequisites)
set(KX_VCPKG_BASELINE_DIR "${KX_DEFAULT_VCPKG_BASELINE_DIR}" CACHE PATH
    "Upstream sources of the libraries at the versions of vcpkg.json's baseline")
kx_msvc_prerequisite_problem(VCPKG_BASELINE "${KX_VCPKG_BASELINE_DIR}" kx_baseline_problem)
if(kx_baseline_problem)
    message(FATAL_ERROR "${kx_baseline_problem}")
endif()
set(KX_VCPKG_BASELINE_PREFIX ${CMAKE_BINARY_DIR}/vcpkg-baseline/prefix)
set(kx_baseline_builds ${CMAKE_BINARY_DIR}/vcpkg-baseline/build)

# What every library build depends on besides its own sources and command line.
file(GLOB kx_shim_headers ${PROJECT_SOURCE_DIR}/msvc-wine-runtime/include/*.h)
set(kx_baseline_inputs)
foreach(input ${CMAKE_TOOLCHAIN_FILE} ${kx_shim_headers})
    file(SHA256 ${input} digest)
    list(APPEND kx_baseline_inputs ${digest})
endforeach()

# Configures, builds and installs one library. FLAGS reach its compiler through CXXFLAGS, which
# CMake puts before the toolchain's own flags.
function(kx_baseline_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE" "OPTIONS;FLAGS")
    set(source ${KX_VCPKG_BASELINE_DIR}/${arg_SOURCE})
    if(NOT EXISTS ${source}/CMakeLists.txt)
        message(FATAL_ERROR "${source} not found: the MSVC-ABI tree builds ${name} from "
                            "KX_VCPKG_BASELINE_DIR ('${KX_VCPKG_BASELINE_DIR}'), the upstream "
                            "sources at the versions of vcpkg.json's baseline "
                            "(docs/building.md, The library versions)")
    endif()
    set(build ${kx_baseline_builds}/${name})
    list(JOIN arg_FLAGS " " flags)
    set(configure ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${CMAKE_GENERATOR}
        -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
        -DKX_MSVC_STL_DIR=${KX_MSVC_STL_DIR} -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX=${KX_VCPKG_BASELINE_PREFIX} -DCMAKE_CXX_STANDARD=17 ${arg_OPTIONS})
    string(SHA256 key "${configure}|${flags}|${kx_baseline_inputs}")
    set(stamp ${build}/kx-installed)
    if(EXISTS ${stamp})
        file(READ ${stamp} installed)
        if(installed STREQUAL key)
            return()
        endif()
    endif()

    message(STATUS "Building ${name} from ${source} into ${KX_VCPKG_BASELINE_PREFIX}")
    file(REMOVE_RECURSE ${build})
    file(MAKE_DIRECTORY ${build})
    set(log ${build}/kx-build.log)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env CXXFLAGS=${flags} ${configure}
                    OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE result)
    if(result EQUAL 0)
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target install --parallel 8
                        OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE result)
    endif()
    if(NOT result EQUAL 0)
        file(STRINGS ${log} lines)
        list(LENGTH lines count)
        math(EXPR first "${count} - 20")
        if(first LESS 0)
            set(first 0)
        endif()
        list(SUBLIST lines ${first} 20 last)
        list(JOIN last "\n" last)
        message(FATAL_ERROR "Building ${name} failed; the end of ${log}:\n${last}")
    endif()
    file(WRITE ${stamp} "${key}")
endfunction()

# CLI11 as the port makes it on Windows, a compiled static library. Its Windows code reads the
# wide command line (CommandLineToArgvW) and includes Windows' headers one by one, which Wine's
# take only after <windows.h>; WCHAR must be wchar_t, as on Windows. Wine's msvcp140 has no
# std::filesystem.
kx_baseline_library(CLI11 SOURCE cli11-2.5.0
    OPTIONS -DCLI11_PRECOMPILED=ON -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF
            -DCLI11_BUILD_DOCS=OFF
    FLAGS /FIwindows.h -DWINE_UNICODE_NATIVE -DCLI11_HAS_FILESYSTEM=0)
# GoogleTest and GoogleMock, static, on the DLL runtime (/MD) like the rest of the tree.
kx_baseline_library(GTest SOURCE googletest-1.16.0
    OPTIONS -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON)
kx_baseline_library(nlohmann_json SOURCE nlohmann-json-3.11.3
    OPTIONS -DJSON_Install=ON -DJSON_BuildTests=OFF)

# Boost.Format from Debian's headers.
kx_debian_header_folder(boost boost format.hpp libboost-dev kx_boost_links)
file(STRINGS /usr/include/boost/version.hpp kx_boost_version REGEX "^#define BOOST_VERSION ")
string(REGEX REPLACE ".* ([0-9]+)$" "\\1" kx_boost_version "${kx_boost_version}")
math(EXPR kx_boost_major "${kx_boost_version} / 100000")
math(EXPR kx_boost_minor "${kx_boost_version} / 100 % 1000")
math(EXPR kx_boost_patch "${kx_boost_version} % 100")
set(kx_boost_config ${KX_VCPKG_BASELINE_PREFIX}/lib/cmake/boost_format)
file(CONFIGURE OUTPUT ${kx_boost_config}/boost_formatConfig.cmake CONTENT
"# Debian's Boost.Format headers, which come with no config file of their own.
if(NOT TARGET Boost::format)
    add_library(Boost::format INTERFACE IMPORTED)
    set_target_properties(Boost::format PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${kx_boost_links}\")
endif()
")
write_basic_package_version_file(${kx_boost_config}/boost_formatConfigVersion.cmake
    VERSION ${kx_boost_major}.${kx_boost_minor}.${kx_boost_patch} COMPATIBILITY SameMajorVersion
    ARCH_INDEPENDENT)

list(PREPEND CMAKE_PREFIX_PATH ${KX_VCPKG_BASELINE_PREFIX})

# Each library's licence where vcpkg's port installs it, share/<port>/copyright, for the
# package's licence notices (KxLicenseNotices.cmake): the upstream licence file that the port
# installs, and Debian's copyright file for its Boost. port|file|where it comes from
set(KX_VCPKG_SHARE_DIR ${KX_VCPKG_BASELINE_PREFIX}/share)
set(kx_baseline_copyrights
    "cli11|${KX_VCPKG_BASELINE_DIR}/cli11-2.5.0/LICENSE|CLI11 2.5.0's LICENSE, as vcpkg port cli11 installs it"
    "nlohmann-json|${KX_VCPKG_BASELINE_DIR}/nlohmann-json-3.11.3/LICENSE.MIT|nlohmann-json 3.11.3's LICENSE.MIT, as vcpkg port nlohmann-json installs it"
    "boost-format|/usr/share/doc/libboost${kx_boost_major}.${kx_boost_minor}-dev/copyright|Debian libboost${kx_boost_major}.${kx_boost_minor}-dev, in place of vcpkg port boost-format")
foreach(copyright ${kx_baseline_copyrights})
    string(REPLACE "|" ";" copyright "${copyright}")
    list(GET copyright 0 port)
    list(GET copyright 1 file)
    list(GET copyright 2 origin)
    file(REAL_PATH ${file} file)
    configure_file(${file} ${KX_VCPKG_SHARE_DIR}/${port}/copyright COPYONLY)
    set_property(GLOBAL PROPERTY KX_VCPKG_COPYRIGHT_ORIGIN_${port} "${origin}")
endforeach()
