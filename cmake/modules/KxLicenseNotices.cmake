# Licence notices of everything a package redistributes or has compiled in. The MinGW package
# takes the copyright file of the Debian package that owns each file the build takes; the
# Visual Studio package the copyright file that each vcpkg port installs beside its files.
# KX_LICENSE_TABLE names them for the package's README.

set_property(GLOBAL PROPERTY KX_LICENSE_TABLE "")
# The notices' places in the package, for the bill of materials: others' text, not ours.
set_property(GLOBAL PROPERTY KX_PACKAGE_NOTICES)

function(kx_license_file name covers copyright origin)
    kx_package_file(${copyright} ${name}.txt licenses runtime)
    set_property(GLOBAL APPEND PROPERTY KX_PACKAGE_NOTICES licenses/${name}.txt)
    set_property(GLOBAL APPEND_STRING PROPERTY KX_LICENSE_TABLE
                 "    licenses\\${name}.txt\n        ${covers}\n        (${origin})\n")
endfunction()

# The Debian package that owns a file, its version and architecture, in <prefix>_PACKAGE,
# <prefix>_VERSION and <prefix>_ARCHITECTURE, and the source package it is built from, in
# <prefix>_SOURCE and <prefix>_SOURCE_VERSION: what the licence notices and the bill of
# materials (KxSbom.cmake) both name. <prefix>_PACKAGE is empty when no package owns the file.
function(kx_debian_package owned_file prefix)
    execute_process(COMMAND dpkg-query -S ${owned_file} RESULT_VARIABLE result
                    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX MATCH "^[^:,]+" package "${owner}")
    set(fields "|||")
    if(result EQUAL 0)
        execute_process(COMMAND dpkg-query -W
                        -f=\${Version}|\${Architecture}|\${source:Package}|\${source:Version}
                        ${package}
                        OUTPUT_VARIABLE fields OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    else()
        set(package "")
    endif()
    string(REPLACE "|" ";" fields "${fields}")
    list(GET fields 0 version)
    list(GET fields 1 architecture)
    list(GET fields 2 source)
    list(GET fields 3 source_version)
    set(${prefix}_SOURCE "${source}" PARENT_SCOPE)
    set(${prefix}_SOURCE_VERSION "${source_version}" PARENT_SCOPE)
    set(${prefix}_PACKAGE "${package}" PARENT_SCOPE)
    set(${prefix}_VERSION "${version}" PARENT_SCOPE)
    set(${prefix}_ARCHITECTURE "${architecture}" PARENT_SCOPE)
endfunction()

function(kx_debian_license_notice name covers owned_file)
    kx_debian_package(${owned_file} debian)
    set(package ${debian_PACKAGE})
    set(version ${debian_VERSION})
    set(copyright /usr/share/doc/${package}/copyright)
    if(NOT package OR NOT EXISTS ${copyright})
        message(WARNING "No Debian package owns ${owned_file}: the package lacks licenses/${name}.txt")
        return()
    endif()
    file(REAL_PATH ${copyright} copyright)
    kx_license_file(${name} "${covers}" ${copyright} "Debian ${package} ${version}")
endfunction()

# vcpkg's share folder, or the MSVC-ABI tree's, which names where each file came from.
if(NOT DEFINED KX_VCPKG_SHARE_DIR)
    set(KX_VCPKG_SHARE_DIR ${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/share)
endif()
function(kx_vcpkg_license_notice name covers port)
    set(copyright ${KX_VCPKG_SHARE_DIR}/${port}/copyright)
    if(NOT EXISTS ${copyright})
        message(WARNING "vcpkg installed no ${copyright}: the package lacks licenses/${name}.txt")
        return()
    endif()
    get_property(origin GLOBAL PROPERTY KX_VCPKG_COPYRIGHT_ORIGIN_${port})
    if(NOT origin)
        set(origin "vcpkg port ${port}")
    endif()
    kx_license_file(${name} "${covers}" ${copyright} "${origin}")
endfunction()

# The libraries compiled into the binaries: name, what it covers, the file of Debian's package
# that the MinGW build takes, and the vcpkg port that the Visual Studio build takes.
set(kx_compiled_in_libraries
    "CLI11|CLI11, compiled into kxquery.exe|/usr/include/CLI/CLI.hpp|cli11"
    "nlohmann-json|nlohmann-json, compiled into kxquery.exe|/usr/include/nlohmann/json.hpp|nlohmann-json"
    "Boost|Boost.Format, compiled into KXProvider.dll|/usr/include/boost/format.hpp|boost-format")

if(MINGW)
    set(runtime_dlls ${KX_RUNTIME_DLLS})
    list(FILTER runtime_dlls INCLUDE REGEX "libstdc\\+\\+-6\\.dll$")
    set(gcc_runtime ${runtime_dlls})
    set(runtime_dlls ${KX_RUNTIME_DLLS})
    list(FILTER runtime_dlls INCLUDE REGEX "libwinpthread-1\\.dll$")
    file(REAL_PATH ${runtime_dlls} winpthread)

    kx_debian_license_notice(libstdc++-libgcc
        "libstdc++-6.dll and libgcc_s_dw2-1.dll, GPL-3 with the GCC Runtime Library Exception"
        ${gcc_runtime})
    kx_debian_license_notice(mingw-w64
        "libwinpthread-1.dll and the MinGW-w64 runtime start-up code in every binary"
        ${winpthread})
endif()
foreach(library ${kx_compiled_in_libraries})
    string(REPLACE "|" ";" library "${library}")
    list(GET library 0 name)
    list(GET library 1 covers)
    if(MINGW)
        list(GET library 2 owned_file)
        kx_debian_license_notice(${name} "${covers}" ${owned_file})
    else()
        list(GET library 3 port)
        kx_vcpkg_license_notice(${name} "${covers}" ${port})
    endif()
endforeach()
get_property(KX_LICENSE_TABLE GLOBAL PROPERTY KX_LICENSE_TABLE)
