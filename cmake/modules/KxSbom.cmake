# The package's bill of materials, sbom.cdx.json (CycloneDX 1.6): what this module knows at
# configure time, written into the stage for the install step (cmake/scripts/KxWriteSbom.cmake),
# which adds every file with its SHA-256 and what each binary imports. Read by
# KxPackageRules.cmake after KxLicenseNotices.cmake, whose Debian packages and vcpkg ports it
# names: a component's version is the one the licence notices name.
#
# Each third-party component: its reference, its name, what it is, its licence (SPDX), and where
# it comes from. The MinGW build takes a file that a Debian package owns; the Visual Studio
# build a vcpkg port, at the version its config file announced (KxDependencies.cmake), described
# by the upstream repository's tag at that version.
set(KX_SBOM_DESCRIPTION ${KX_PACKAGE_STAGE}/sbom-description.cmake)

# The libraries compiled into our binaries, by the target that links them in: reference|name|
# description|SPDX licence|Debian's file|vcpkg port|CMake package|GitHub repository|tag prefix
set(kx_sbom_libraries
    "cli11|CLI11|command line parser, compiled in|BSD-3-Clause|/usr/include/CLI/CLI.hpp|cli11|CLI11|cliutils/cli11|v|kx_cli11"
    "nlohmann-json|nlohmann-json|JSON library, compiled in|MIT|/usr/include/nlohmann/json.hpp|nlohmann-json|nlohmann_json|nlohmann/json|v|kx_json"
    "boost-format|Boost.Format|text formatting, compiled in|BSL-1.0|/usr/include/boost/format.hpp|boost-format|boost_format|boostorg/format|boost-|kx_boost")
if(MINGW)
    # The runtime in every binary or shipped beside it: reference|name|description|SPDX
    # licence|the file the build takes (owned by a Debian package). libssp is listed where a
    # binary links it (KxWriteSbom.cmake).
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libssp.a
                    OUTPUT_VARIABLE kx_libssp OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(kx_sbom_gcc_licence "GPL-3.0-or-later WITH GCC-exception-3.1")
    set(kx_sbom_runtime
        "gcc-runtime|GCC runtime|libstdc++ and libgcc, the C++ runtime DLLs shipped beside the binaries|${kx_sbom_gcc_licence}|libstdc++-6.dll"
        "mingw-w64-runtime|MinGW-w64 runtime|libwinpthread and the start-up code compiled into every binary|ZPL-2.1 AND MIT AND BSD-3-Clause|libwinpthread-1.dll"
        "libssp|libssp|GCC's stack protector, linked statically into the binaries that carry it|${kx_sbom_gcc_licence}|${kx_libssp}")
    # The Debian release, for the purls.
    file(STRINGS /etc/os-release kx_codename REGEX "^VERSION_CODENAME=")
    string(REGEX REPLACE "^VERSION_CODENAME=\"?([^\"]*)\"?$" "\\1" kx_codename "${kx_codename}")
endif()

set(kx_sbom_components)
# Appends one component; FILES are the package's files that come from it.
function(kx_sbom_component ref name description licence version purl)
    cmake_parse_arguments(PARSE_ARGV 6 arg "" "" "FILES;PROPERTIES")
    set(json "{}")
    set(keys type bom-ref name version description purl)
    set(values library ${ref} ${name} "${version}" "${description}" "${purl}")
    foreach(key value IN ZIP_LISTS keys values)
        if(NOT value STREQUAL "")
            string(JSON json SET "${json}" ${key} "\"${value}\"")
        endif()
    endforeach()
    string(JSON json SET "${json}" licenses "[{\"expression\": \"${licence}\"}]")
    set(index 0)
    foreach(file ${arg_FILES})
        if(index EQUAL 0)
            string(JSON json SET "${json}" evidence "{\"occurrences\": []}")
        endif()
        string(JSON json SET "${json}" evidence occurrences ${index} "{\"location\": \"${file}\"}")
        math(EXPR index "${index} + 1")
    endforeach()
    set(index 0)
    foreach(property ${arg_PROPERTIES})
        if(index EQUAL 0)
            string(JSON json SET "${json}" properties "[]")
        endif()
        string(REPLACE "=" ";" property "${property}")
        list(GET property 0 key)
        list(GET property 1 value)
        string(JSON json SET "${json}" properties ${index}
               "{\"name\": \"${key}\", \"value\": \"${value}\"}")
        math(EXPR index "${index} + 1")
    endforeach()
    list(APPEND kx_sbom_components "${json}")
    set(kx_sbom_components "${kx_sbom_components}" PARENT_SCOPE)
endfunction()

# A component from the Debian package that owns a file, with a purl that gives the package's
# architecture and release.
function(kx_sbom_debian_component ref name description licence owned_file)
    kx_debian_package(${owned_file} debian)
    set(purl "")
    if(debian_PACKAGE)
        set(purl "pkg:deb/debian/${debian_PACKAGE}@${debian_VERSION}?arch=${debian_ARCHITECTURE}")
        if(kx_codename)
            string(APPEND purl "&distro=${kx_codename}")
        endif()
    else()
        message(WARNING "No Debian package owns ${owned_file}: the bill of materials names no "
                        "version of ${name}")
    endif()
    kx_sbom_component(${ref} ${name} "${description}" "${licence}" "${debian_VERSION}" "${purl}"
                      ${ARGN})
    set(kx_sbom_components "${kx_sbom_components}" PARENT_SCOPE)
endfunction()

file(READ ${PROJECT_SOURCE_DIR}/vcpkg.json kx_manifest)
string(JSON kx_vcpkg_baseline GET "${kx_manifest}" builtin-baseline)

# The targets a target links, through every level of the link interface.
function(kx_linked_targets target out)
    set(seen ${${out}})
    get_target_property(type ${target} TYPE)
    set(items)
    if(NOT type STREQUAL INTERFACE_LIBRARY)
        get_target_property(items ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(item ${items} ${interface})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(NOT TARGET "${item}")
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        if(NOT item IN_LIST seen)
            list(APPEND seen ${item})
            kx_linked_targets(${item} seen)
        endif()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The package's binaries that are built here, and each library linked into them.
get_property(kx_sbom_binaries GLOBAL PROPERTY KX_PACKAGE_BINARY_TARGETS)
set(kx_sbom_built)
foreach(binary ${kx_sbom_binaries})
    string(REPLACE "|" ";" binary "${binary}")
    list(GET binary 0 path)
    list(GET binary 1 target)
    set(linked)
    kx_linked_targets(${target} linked)
    set(refs)
    foreach(library ${kx_sbom_libraries})
        string(REPLACE "|" ";" library "${library}")
        list(GET library 0 ref)
        list(GET library 9 link_target)
        if(link_target IN_LIST linked)
            list(APPEND refs ${ref})
        endif()
    endforeach()
    if(MINGW)
        list(APPEND refs mingw-w64-runtime)
    endif()
    list(JOIN refs "," refs)
    list(APPEND kx_sbom_built "${path}|$<TARGET_FILE:${target}>|${refs}")
endforeach()

foreach(library ${kx_sbom_libraries})
    string(REPLACE "|" ";" library "${library}")
    list(GET library 0 ref)
    list(GET library 1 name)
    list(GET library 2 description)
    list(GET library 3 licence)
    if(MINGW)
        list(GET library 4 owned_file)
        kx_sbom_debian_component(${ref} ${name} "${description}" "${licence}" ${owned_file})
    else()
        list(GET library 5 port)
        list(GET library 6 package)
        list(GET library 7 repository)
        list(GET library 8 tag)
        get_property(version GLOBAL PROPERTY KX_ANNOUNCED_VERSION_${package})
        set(purl "")
        if(version)
            set(purl "pkg:github/${repository}@${tag}${version}")
        else()
            message(WARNING "${package} announced no version: the bill of materials names none")
        endif()
        kx_sbom_component(${ref} ${name} "${description}" "${licence}" "${version}" "${purl}"
                          PROPERTIES "kx:vcpkg:port=${port}" "kx:vcpkg:baseline=${kx_vcpkg_baseline}")
    endif()
endforeach()
if(MINGW)
    # The runtime DLLs the package carries, by the component whose file they are.
    get_property(kx_sbom_shipped GLOBAL PROPERTY KX_PACKAGE_SHIPPED_FILES)
    foreach(runtime ${kx_sbom_runtime})
        string(REPLACE "|" ";" runtime "${runtime}")
        list(GET runtime 0 ref)
        list(GET runtime 1 name)
        list(GET runtime 2 description)
        list(GET runtime 3 licence)
        list(GET runtime 4 file)
        if(NOT IS_ABSOLUTE ${file})
            foreach(dll ${KX_RUNTIME_DLLS})
                get_filename_component(dll_name ${dll} NAME)
                if(dll_name STREQUAL file)
                    file(REAL_PATH ${dll} file)
                    break()
                endif()
            endforeach()
        endif()
        kx_debian_package(${file} owner)
        set(files)
        foreach(shipped ${kx_sbom_shipped})
            string(REPLACE "|" ";" shipped "${shipped}")
            list(GET shipped 1 source)
            kx_debian_package(${source} shipped_owner)
            if(shipped_owner_PACKAGE STREQUAL owner_PACKAGE)
                list(GET shipped 0 path)
                string(REGEX REPLACE "^\\./" "" path "${path}")
                list(APPEND files ${path})
            endif()
        endforeach()
        kx_sbom_debian_component(${ref} ${name} "${description}" "${licence}" ${file}
                                 FILES ${files})
    endforeach()
endif()

# For the install step: the components, each binary built here with the libraries linked in,
# the build time and the tool that tells a statically linked libssp.
set(kx_sbom_array "[]")
foreach(component ${kx_sbom_components})
    string(JSON count LENGTH "${kx_sbom_array}")
    string(JSON kx_sbom_array SET "${kx_sbom_array}" ${count} "${component}")
endforeach()
set(kx_sbom_nm)
if(MINGW)
    set(kx_sbom_nm ${CMAKE_NM})
endif()
file(GENERATE OUTPUT ${KX_SBOM_DESCRIPTION} CONTENT
"set(KX_SBOM_NAME ${PROJECT_NAME})
set(KX_SBOM_VERSION ${PROJECT_VERSION})
set(KX_SBOM_BUILD_TIME ${KX_SOURCE_DATE_EPOCH})
set(KX_SBOM_COMPONENTS [==[${kx_sbom_array}]==])
set(KX_SBOM_BUILT [==[${kx_sbom_built}]==])
set(KX_SBOM_NM [==[${kx_sbom_nm}]==])
"
     CONDITION ${KX_PACKAGE_CONFIG_CONDITION})
