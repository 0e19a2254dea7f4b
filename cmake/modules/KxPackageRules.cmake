# What goes into the packages, where, and how CPack writes them. Read at the end of the
# top-level CMakeLists.txt by KxPackage.cmake.

# The stripped copy and the symbols of each binary, in a folder of its own per key.
set(KX_SPLIT_DIR ${KX_PACKAGE_STAGE}/binaries)
set(KX_STRIPPED_DIR ${KX_SPLIT_DIR}/stripped)
set(KX_SYMBOLS_DIR ${KX_SPLIT_DIR}/symbols)
set(KX_TOOL_DESTINATION kxquery)
set(KX_SAMPLE_DESTINATION ${KX_TOOL_DESTINATION}/${KX_SAMPLE_DISCOVERY_FOLDER})
set_property(GLOBAL PROPERTY KX_PACKAGE_FILES)
set_property(GLOBAL PROPERTY KX_SPLIT_STAMPS)
set_property(GLOBAL PROPERTY KX_SIGNED_FILES)
# Each file of both packages with the file it is installed from, for the package tests: a package
# is current when it holds exactly what the build would package now.
set_property(GLOBAL PROPERTY KX_PACKAGE_INPUTS)
# For the bill of materials (KxSbom.cmake): the binaries built here and the files taken as they
# are, each with its place in the package.
set_property(GLOBAL PROPERTY KX_PACKAGE_BINARY_TARGETS)
set_property(GLOBAL PROPERTY KX_PACKAGE_SHIPPED_FILES)

# Installs one file of the package, and remembers it for SHA256SUMS.
function(kx_package_file source name destination component)
    install(FILES ${source} DESTINATION ${destination} RENAME ${name} COMPONENT ${component})
    set_property(GLOBAL APPEND PROPERTY KX_PACKAGE_INPUTS "${component}|${destination}/${name}|${source}")
    if(component STREQUAL runtime)
        set_property(GLOBAL APPEND PROPERTY KX_PACKAGE_FILES ${destination}/${name})
    endif()
endfunction()

# MinGW: objcopy splits the debug information off a binary at build time, leaving a
# stripped copy that carries a debug link to it, so that a debugger finds the symbols once
# they are unpacked beside the binary. objcopy writes a time into the PE header of both: the
# build's own (KxReproducible.cmake), not the clock's. Each key has its folder, so that two
# binaries of one name (the two builds of the provider in a tree against a host's services
# library) stay apart.
function(kx_split_debug_information key source name depends)
    set(stamp ${KX_SPLIT_DIR}/${key}.split)
    set(stripped ${KX_STRIPPED_DIR}/${key})
    set(symbols ${KX_SYMBOLS_DIR}/${key})
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KX_SOURCE_DATE_EPOCH} ${CMAKE_OBJCOPY})
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stripped} ${symbols}
        COMMAND ${objcopy} --only-keep-debug ${source} ${symbols}/${name}.debug
        COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${symbols}/${name}.debug
                ${source} ${stripped}/${name}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${depends}
        COMMENT "Splitting the debug information off ${key}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY KX_SPLIT_STAMPS ${stamp})
endfunction()

# MSVC ABI, signed: the binary copied where the signing step takes its input from, as the split
# leaves a MinGW binary. Unsigned, the package takes the built file itself, so that a Visual
# Studio build packages what signtool signed in place.
function(kx_stage_for_signing key source name depends)
    set(stamp ${KX_SPLIT_DIR}/${key}.staged)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KX_STRIPPED_DIR}/${key}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${KX_STRIPPED_DIR}/${key}/${name}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${depends}
        COMMENT "Staging ${key} for signing"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY KX_SPLIT_STAMPS ${stamp})
endfunction()

# One binary of the package, built by a target or taken as a file, in each destination
# folder given. UNSIGNED: never signed with the release key, though built here.
function(kx_package_binary)
    cmake_parse_arguments(PARSE_ARGV 0 arg "UNSIGNED" "TARGET;FILE" "DESTINATIONS")
    if(arg_TARGET)
        set(name $<TARGET_FILE_NAME:${arg_TARGET}>)
        set(key ${arg_TARGET})
        set(source $<TARGET_FILE:${arg_TARGET}>)
    else()
        get_filename_component(name ${arg_FILE} NAME)
        set(key ${name})
        set(source ${arg_FILE})
    endif()
    if(MINGW)
        kx_split_debug_information(${key} ${source} ${name} "${arg_TARGET};${arg_FILE}")
        set(binary ${KX_STRIPPED_DIR}/${key}/${name})
        set(symbols ${KX_SYMBOLS_DIR}/${key}/${name}.debug)
        set(symbols_name ${name}.debug)
        # Only the project's own binaries are signed, not the runtime DLLs it carries.
        if(KX_PACKAGE_SIGNED AND arg_TARGET AND NOT arg_UNSIGNED)
            set_property(GLOBAL APPEND PROPERTY KX_SIGNED_FILES ${key}/${name})
            set(binary ${KX_SIGNED_DIR}/${key}/${name})
        endif()
    else()
        set(binary ${source})
        set(symbols $<TARGET_PDB_FILE:${arg_TARGET}>)
        set(symbols_name $<TARGET_PDB_FILE_NAME:${arg_TARGET}>)
        if(KX_PACKAGE_SIGNED AND NOT arg_UNSIGNED)
            kx_stage_for_signing(${key} ${source} ${name} ${arg_TARGET})
            set_property(GLOBAL APPEND PROPERTY KX_SIGNED_FILES ${key}/${name})
            set(binary ${KX_SIGNED_DIR}/${key}/${name})
        endif()
    endif()
    foreach(destination ${arg_DESTINATIONS})
        kx_package_file(${binary} ${name} ${destination} runtime)
        install(FILES ${symbols} DESTINATION ${destination} COMPONENT symbols)
        set_property(GLOBAL APPEND PROPERTY KX_PACKAGE_INPUTS
                     "symbols|${destination}/${symbols_name}|${symbols}")
        if(arg_TARGET)
            set_property(GLOBAL APPEND PROPERTY KX_PACKAGE_BINARY_TARGETS
                         "${destination}/${name}|${arg_TARGET}")
        else()
            set_property(GLOBAL APPEND PROPERTY KX_PACKAGE_SHIPPED_FILES
                         "${destination}/${name}|${arg_FILE}")
        endif()
    endforeach()
endfunction()

# The provider for the host's plugin folder, and kxquery with everything it needs to run on
# a machine that has nothing else from us.
if(KX_KXQUERY_PROVIDER STREQUAL KXProvider)
    kx_package_binary(TARGET KXProvider DESTINATIONS . ${KX_TOOL_DESTINATION})
else()
    # Built against the host's own services library: kxquery keeps its copy against the
    # stand-in beside it.
    kx_package_binary(TARGET KXProvider DESTINATIONS .)
    kx_package_binary(TARGET ${KX_KXQUERY_PROVIDER} DESTINATIONS ${KX_TOOL_DESTINATION})
endif()
kx_package_binary(TARGET kxquery DESTINATIONS ${KX_TOOL_DESTINATION})
kx_package_file(${PROJECT_SOURCE_DIR}/tools/kxquery/kxquery.schema.json kxquery.schema.json
                ${KX_TOOL_DESTINATION} runtime)
# The support manual beside kxquery, as its --help and the README point to it: made to stand
# alone in the zip (cmake/scripts/shipped_manual.py), with the MinGW package's crash-address
# walkthrough run on the symbols of this build.
set(kx_manual ${KX_PACKAGE_STAGE}/kxquery.md)
set(kx_manual_inputs ${PROJECT_SOURCE_DIR}/docs/kxquery.md ${PROJECT_SOURCE_DIR}/docs/integrating.md
                     ${PROJECT_SOURCE_DIR}/standins/kxfwscan/sample-all.txt)
set(kx_manual_walkthrough "")
set(kx_manual_depends "")
if(MINGW)
    find_program(KX_GDB gdb REQUIRED)
    set(kx_manual_walkthrough
        --debug-file ${KX_SYMBOLS_DIR}/KXProvider/KXProvider.dll.debug --objdump ${CMAKE_OBJDUMP}
        --addr2line ${CMAKE_ADDR2LINE} --nm ${CMAKE_NM} --cxxfilt ${KX_MINGW_PREFIX}-c++filt
        --gdb ${KX_GDB} --source-dir ${PROJECT_SOURCE_DIR} --source-prefix ${KX_SOURCE_PREFIX})
    set(kx_manual_depends ${KX_SPLIT_DIR}/KXProvider.split)
endif()
add_custom_command(
    OUTPUT ${kx_manual}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/scripts/shipped_manual.py
            --manual ${PROJECT_SOURCE_DIR}/docs/kxquery.md
            --integrating ${PROJECT_SOURCE_DIR}/docs/integrating.md
            --sample-values ${PROJECT_SOURCE_DIR}/standins/kxfwscan/sample-all.txt
            --flavour ${KX_PACKAGE_FLAVOUR} --output ${kx_manual} ${kx_manual_walkthrough}
    DEPENDS ${kx_manual_inputs} ${kx_manual_depends}
            ${PROJECT_SOURCE_DIR}/cmake/scripts/shipped_manual.py
    COMMENT "Package manual: kxquery.md with the pages it points to"
    VERBATIM)
add_custom_target(kx_package_manual ALL DEPENDS ${kx_manual})
kx_package_file(${kx_manual} kxquery.md ${KX_TOOL_DESTINATION} runtime)
kx_package_binary(TARGET kx_hostservices DESTINATIONS ${KX_TOOL_DESTINATION})
# The sample discovery library hands out sample data and obeys its test variables
# (KXFWSCAN_RECORD, KXFWSCAN_RESULT). Signed with the release key, a copy of it put where the
# real library lies would pass a policy that trusts that key (WDAC, AppLocker).
kx_package_binary(TARGET kx_fwscan UNSIGNED DESTINATIONS ${KX_SAMPLE_DESTINATION})
# Everything the package step reads that a build makes, and nothing else: the tests that make
# packages in fresh trees build this alone.
add_custom_target(kx_package_inputs)
add_dependencies(kx_package_inputs kx_package_manual)
if(MINGW)
    foreach(dll ${KX_RUNTIME_DLLS})
        file(REAL_PATH ${dll} dll)
        kx_package_binary(FILE ${dll} DESTINATIONS . ${KX_TOOL_DESTINATION})
    endforeach()
endif()
# What the package takes from the stage rather than from the build: MinGW's split binaries, and
# in the MSVC ABI, when signed, copies of the built ones. The one signing step signs either.
get_property(stamps GLOBAL PROPERTY KX_SPLIT_STAMPS)
if(stamps)
    add_custom_target(kx_package_split ALL DEPENDS ${stamps})
    if(KX_PACKAGE_SIGNED)
        get_property(signed GLOBAL PROPERTY KX_SIGNED_FILES)
        kx_sign_package_files(${KX_STRIPPED_DIR} kx_package_split ${signed})
        add_dependencies(kx_package_inputs kx_package_sign)
    else()
        add_dependencies(kx_package_inputs kx_package_split)
    endif()
else()
    add_dependencies(kx_package_inputs KXProvider ${KX_KXQUERY_PROVIDER} kxquery kx_hostservices
                     kx_fwscan)
endif()
include(KxLicenseNotices)

# The package's own README, with the sample values as kxquery --all prints them, its
# paragraphs for each flavour and the provider's log lines.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/standins/kxfwscan/sample-all.txt ${KX_README_TEMPLATE}
             ${KX_README_LOG_LINE_TABLE})
# Its names of the host services the provider imports come from the linked DLL.
kx_package_readme_draft(${KX_PACKAGE_FLAVOUR} ${KX_PACKAGE_STAGE}/README.txt.draft)
add_custom_command(
    OUTPUT ${KX_PACKAGE_STAGE}/README.txt
    COMMAND ${CMAKE_COMMAND} -DKX_README_DRAFT=${KX_PACKAGE_STAGE}/README.txt.draft
            -DPython3_EXECUTABLE=${Python3_EXECUTABLE}
            -DKX_PROVIDER_DLL=$<TARGET_FILE:KXProvider>
            -DKX_README_OUTPUT=${KX_PACKAGE_STAGE}/README.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/scripts/KxWritePackageReadme.cmake
    DEPENDS ${KX_PACKAGE_STAGE}/README.txt.draft KXProvider
            ${PROJECT_SOURCE_DIR}/cmake/scripts/KxWritePackageReadme.cmake
            ${PROJECT_SOURCE_DIR}/cmake/modules/KxPackageReadme.cmake
            ${PROJECT_SOURCE_DIR}/cmake/scripts/KxPeImportListing.cmake ${KX_PE_IMPORTS_SCRIPT}
    COMMENT "Package README: the host services KXProvider.dll imports"
    VERBATIM)
add_custom_target(kx_package_readme ALL DEPENDS ${KX_PACKAGE_STAGE}/README.txt)
add_dependencies(kx_package_inputs kx_package_readme)
kx_package_file(${KX_PACKAGE_STAGE}/README.txt README.txt . runtime)

# What a host and its services library are built against: the headers the provider's own
# build includes.
foreach(header ${KX_PACKAGE_HEADERS})
    get_filename_component(name ${header} NAME)
    kx_package_file(${PROJECT_SOURCE_DIR}/${header} ${name} include runtime)
endforeach()

# The product's licence, in both zip files.
foreach(component runtime symbols)
    kx_package_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt . ${component})
endforeach()

# The bill of materials and SHA256SUMS, written after every other file of the package: the
# first lists every other file, the second every file but itself. The symbols zip gets its own
# checksums, SHA256SUMS-symbols, where the symbols are installed alone, as CPack does; an
# install of everything puts them beside the binaries, under the package's documents alone.
include(KxSbom)
foreach(component runtime symbols)
    install(CODE "if(\"\${CMAKE_INSTALL_COMPONENT}\" STREQUAL \"${component}\" OR
                     \"${component}\" STREQUAL runtime)
                      execute_process(COMMAND \"${Python3_EXECUTABLE}\"
                                              \"${KX_PACKAGE_DOCUMENTS_SCRIPT}\"
                                              \"${KX_SBOM_FACTS}\"
                                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
                                              ${component}
                                      RESULT_VARIABLE result)
                      if(NOT result EQUAL 0)
                          message(FATAL_ERROR \"The ${component} package's documents cannot be written\")
                      endif()
                  endif()"
            COMPONENT ${component})
endforeach()
get_property(KX_PACKAGE_FILES GLOBAL PROPERTY KX_PACKAGE_FILES)
# A signed package's SHA256SUMS.p7s, once SHA256SUMS is written.
if(KX_PACKAGE_SIGNED)
    kx_sign_package_checksums("\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/SHA256SUMS" runtime)
endif()
get_property(kx_package_inputs GLOBAL PROPERTY KX_PACKAGE_INPUTS)
list(JOIN kx_package_inputs "\n" kx_package_inputs)
file(GENERATE OUTPUT ${KX_PACKAGE_STAGE}/package-inputs.txt CONTENT "${kx_package_inputs}\n"
     CONDITION ${KX_PACKAGE_CONFIG_CONDITION})

# CPack makes the package's folders with the umask's permissions, which the zip files keep:
# each component's install gives them fixed ones at its end.
set(folders)
foreach(file ${KX_PACKAGE_FILES})
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder STREQUAL ".")
        list(APPEND folders ${folder})
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
set(permissions ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
foreach(component runtime symbols)
    install(CODE "foreach(folder ${folders})
                      set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
                      if(IS_DIRECTORY \"\${folder}\")
                          file(CHMOD \"\${folder}\" PERMISSIONS ${permissions})
                      endif()
                  endforeach()"
            COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime symbols)
set(CPACK_ARCHIVE_RUNTIME_FILE_NAME ${KX_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_SYMBOLS_FILE_NAME ${KX_SYMBOLS_FILE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# The entries' owner: CMake 4.3 and later write these; 3.25 writes the packaging user's own,
# which a script run after CPack replaces by these. Python, not Debian's strip-nondeterminism,
# as the Visual Studio build on Windows runs the same script.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CPACK_KX_PYTHON ${Python3_EXECUTABLE})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/scripts/KxNormaliseZips.cmake)
# CPack gives every zip entry the build's time, in UTC, as the zip format keeps local time.
set(CPACK_PROJECT_CONFIG_FILE ${KX_PACKAGE_STAGE}/CPackEnvironment.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT
     "set(ENV{SOURCE_DATE_EPOCH} @KX_SOURCE_DATE_EPOCH@)\nset(ENV{TZ} UTC)\n" @ONLY)
include(CPack)
