# The facts of the package's documents, sbom.cdx.json (CycloneDX 1.6) and SHA256SUMS, which
# cmake/scripts/package_documents.py writes at install time: this module writes what is known
# once the tree is read into one file of lines (KX_SBOM_FACTS, KxPackage.cmake), whose form that
# script's help gives. Read by KxPackageRules.cmake after KxLicenseNotices.cmake, whose Debian
# packages and vcpkg ports it names: a component's version is the one the licence notices name.
#
# Each third-party component: its reference, its name, what it is, its licence (SPDX), who
# made it, and where it comes from. The MinGW build takes a file that a Debian package owns; the
# Visual Studio build a vcpkg port, at the version its config file announced
# (KxDependencies.cmake), described by the upstream repository's tag at that version.
set(KX_PACKAGE_DOCUMENTS_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/scripts/package_documents.py)
# Who supplies, makes and writes the bill of materials of our own files, as LICENSE names the
# copyright holder.
set(KX_PRODUCT_VENDOR "The KX value provider authors")

# The libraries compiled into our binaries, by the target that links them in: reference|name|
# description|SPDX licence|manufacturer|Debian's file|vcpkg port|CMake package|GitHub
# repository|tag prefix|target
set(kx_sbom_libraries
    "cli11|CLI11|command line parser, compiled in|BSD-3-Clause|CLIUtils|/usr/include/CLI/CLI.hpp|cli11|CLI11|cliutils/cli11|v|kx_cli11"
    "nlohmann-json|nlohmann-json|JSON library, compiled in|MIT|Niels Lohmann|/usr/include/nlohmann/json.hpp|nlohmann-json|nlohmann_json|nlohmann/json|v|kx_json"
    "boost-format|Boost.Format|text formatting, compiled in|BSL-1.0|Boost|/usr/include/boost/format.hpp|boost-format|boost_format|boostorg/format|boost-|kx_boost")
# What the binaries load at run time, by name, besides what they import: the provider the
# discovery library on every query, kxquery the provider and the stand-in services beside it.
# target|DLL
set(kx_sbom_run_time_loads
    "KXProvider|KXFwScan.dll" "${KX_KXQUERY_PROVIDER}|KXFwScan.dll"
    "kxquery|$<TARGET_FILE_NAME:${KX_KXQUERY_PROVIDER}>" "kxquery|$<TARGET_FILE_NAME:kx_hostservices>")
list(REMOVE_DUPLICATES kx_sbom_run_time_loads)
# The DLLs from outside the package that the host provides, not Windows: DLL|supplier|what.
set(kx_sbom_provided
    "HostServices.dll|the host's vendor|the host's own services library"
    "KXFwScan.dll|the machine's vendor|the machine's own discovery library, from the bin path setting (kxquery's sample is not this)")
set(kx_facts
    "product|${PROJECT_NAME}|${PROJECT_VERSION}|${KX_PRODUCT_NAME}, the package ${KX_PACKAGE_FILE_NAME}|${KX_PACKAGE_FILE_NAME}|MIT"
    "vendor|${KX_PRODUCT_VENDOR}"
    "build-time|${KX_SOURCE_DATE_EPOCH}"
    "tool|CMake|${CMAKE_VERSION}|Kitware")
foreach(provided ${kx_sbom_provided})
    list(APPEND kx_facts "provided|${provided}")
endforeach()

if(MINGW)
    # The runtime in every binary or shipped beside it: reference|name|description|SPDX
    # licence|manufacturer|the file the build takes (owned by a Debian package). libssp is
    # listed where a binary links it (package_documents.py).
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libssp.a
                    OUTPUT_VARIABLE kx_libssp OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(kx_sbom_gcc_licence "GPL-3.0-or-later WITH GCC-exception-3.1")
    set(kx_sbom_runtime
        "gcc-runtime|GCC runtime|libstdc++ and libgcc, the C++ runtime DLLs shipped beside the binaries|${kx_sbom_gcc_licence}|GNU Project|libstdc++-6.dll"
        "mingw-w64-runtime|MinGW-w64 runtime|libwinpthread and the start-up code compiled into every binary|ZPL-2.1 AND MIT AND BSD-3-Clause|MinGW-w64 Project|libwinpthread-1.dll"
        "libssp|libssp|GCC's stack protector, linked statically into the binaries that carry it|${kx_sbom_gcc_licence}|GNU Project|${kx_libssp}")
    # The Debian release the libraries come from, for the operating-system component and the
    # purls' distro.
    file(STRINGS /etc/os-release kx_os_release REGEX "^(ID|VERSION_ID|PRETTY_NAME)=")
    foreach(line ${kx_os_release})
        string(REGEX MATCH "^([A-Z_]+)=\"?([^\"]*)\"?$" line "${line}")
        set(kx_os_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
    file(STRINGS /etc/debian_version kx_point_release LIMIT_COUNT 1)
    list(APPEND kx_facts
         "os|${kx_os_ID}|${kx_os_VERSION_ID}|${kx_os_PRETTY_NAME}, point release ${kx_point_release}"
         "nm|${CMAKE_NM}")
endif()

# A library that the Debian package owning a file gives.
function(kx_sbom_debian_library ref name description licence manufacturer owned_file)
    kx_debian_package(${owned_file} debian)
    if(NOT debian_PACKAGE)
        message(WARNING "No Debian package owns ${owned_file}: the bill of materials names no "
                        "version of ${name}")
    endif()
    set(kx_facts ${kx_facts} "library|${ref}|${name}|${description}|${licence}|${manufacturer}|debian|${debian_PACKAGE}|${debian_VERSION}|${debian_ARCHITECTURE}|${debian_SOURCE}|${debian_SOURCE_VERSION}" PARENT_SCOPE)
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

# The package's binaries that are built here, each library linked into them, and what they
# load at run time.
get_property(kx_sbom_binaries GLOBAL PROPERTY KX_PACKAGE_BINARY_TARGETS)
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
        list(GET library 10 link_target)
        if(link_target IN_LIST linked)
            list(APPEND refs ${ref})
        endif()
    endforeach()
    if(MINGW)
        list(APPEND refs mingw-w64-runtime)
    endif()
    list(JOIN refs "," refs)
    list(APPEND kx_facts "binary|${path}|$<TARGET_FILE:${target}>|${refs}")
    foreach(load ${kx_sbom_run_time_loads})
        string(REPLACE "|" ";" load "${load}")
        list(GET load 0 loader)
        list(GET load 1 dll)
        if(loader STREQUAL target)
            list(APPEND kx_facts "loads|${path}|${dll}")
        endif()
    endforeach()
endforeach()

foreach(library ${kx_sbom_libraries})
    string(REPLACE "|" ";" library "${library}")
    list(GET library 0 ref)
    list(GET library 1 name)
    list(GET library 2 description)
    list(GET library 3 licence)
    list(GET library 4 manufacturer)
    if(MINGW)
        list(GET library 5 owned_file)
        kx_sbom_debian_library(${ref} ${name} "${description}" "${licence}" "${manufacturer}"
                               ${owned_file})
    else()
        list(GET library 6 port)
        list(GET library 7 package)
        list(GET library 8 repository)
        list(GET library 9 tag)
        get_property(version GLOBAL PROPERTY KX_ANNOUNCED_VERSION_${package})
        if(NOT version)
            message(WARNING "${package} announced no version: the bill of materials names none")
        endif()
        list(APPEND kx_facts "library|${ref}|${name}|${description}|${licence}|${manufacturer}|vcpkg|${port}|${kx_vcpkg_baseline}|${repository}|${tag}|${version}")
    endif()
endforeach()
if(MINGW)
    # The runtime DLLs the package carries, by the component whose file they are, each with the
    # file of Debian's that it is a stripped copy of.
    get_property(kx_sbom_shipped GLOBAL PROPERTY KX_PACKAGE_SHIPPED_FILES)
    foreach(runtime ${kx_sbom_runtime})
        string(REPLACE "|" ";" runtime "${runtime}")
        list(GET runtime 0 ref)
        list(GET runtime 1 name)
        list(GET runtime 2 description)
        list(GET runtime 3 licence)
        list(GET runtime 4 manufacturer)
        list(GET runtime 5 file)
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
        foreach(shipped ${kx_sbom_shipped})
            string(REPLACE "|" ";" shipped "${shipped}")
            list(GET shipped 1 source)
            kx_debian_package(${source} shipped_owner)
            if(shipped_owner_PACKAGE STREQUAL owner_PACKAGE)
                list(GET shipped 0 path)
                list(APPEND kx_facts "shipped|${path}|${source}|${ref}")
            endif()
        endforeach()
        kx_sbom_debian_library(${ref} ${name} "${description}" "${licence}" "${manufacturer}"
                               ${file})
    endforeach()
endif()

# The files of each zip, as the install rules name them, and the notices among them.
get_property(kx_inputs GLOBAL PROPERTY KX_PACKAGE_INPUTS)
foreach(input ${kx_inputs})
    string(REPLACE "|" ";" input "${input}")
    list(GET input 0 component)
    list(GET input 1 path)
    list(APPEND kx_facts "file|${component}|${path}")
endforeach()
get_property(kx_notices GLOBAL PROPERTY KX_PACKAGE_NOTICES)
foreach(notice ${kx_notices})
    list(APPEND kx_facts "notice|${notice}")
endforeach()
list(JOIN kx_facts "\n" kx_facts)
file(GENERATE OUTPUT ${KX_SBOM_FACTS} CONTENT "${kx_facts}\n"
     CONDITION ${KX_PACKAGE_CONFIG_CONDITION})
