# The package's README.txt, from packaging/README.txt.in, for one package flavour: which host
# the package is for, the runtime DLLs it carries or expects, and what a host built the other
# way needs instead, and whether its binaries are signed, each from a part of
# packaging/readme/. Its log lines are made from the table of docs/integrating.md. Every line
# ends in LF, as in every other text file of the package: the editors of Windows 10 and later
# read it, and the package keeps one convention.
#
# It lists the names the provider imports from the host's services library, read from the built
# KXProvider.dll's import table. So in a build tree KxPackageRules.cmake writes the rest at
# configure time with kx_package_readme_draft(), and a build step fills the names in from the
# DLL once it is linked, running this file as a script:
#   cmake -DKX_README_DRAFT=<draft> -DKX_PROVIDER_DLL=<dll> -DKX_README_OUTPUT=<file> -P ...
# The same file writes the whole README in one go, so that the README of a build that cannot
# be made here is still written and checked:
#   cmake -DKX_PACKAGE_FLAVOUR=win32-msvc -DKX_README_OUTPUT=<file> -DPROJECT_NAME=<name>
#         -DPROJECT_VERSION=<version> -DKX_SAMPLE_DISCOVERY_FOLDER=<folder>
#         -DKX_PROVIDER_DLL=<dll> [-DKX_LICENSE_TABLE=<rows>] [-DKX_PACKAGE_SIGNED=ON]
#         [-DKX_PACKAGE_REHEARSAL=ON] -P cmake/modules/KxPackageReadme.cmake

set(KX_README_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../..)
include(${CMAKE_CURRENT_LIST_DIR}/../scripts/KxPeImportListing.cmake)

# The headers of the package's include/ folder, from the project root: what a host and its
# services library are built against, the very files the provider's own build includes.
set(KX_PACKAGE_HEADERS provider/interface/KXProvider.h host/Logger.h host/ConfigurationManager.h
                       host/HostApi.h discovery/KXDiscovery.h)
# Filled in from the linked provider: the DLL it imports the host services from
# (HostServices.dll, or the host's own library in a tree built against it) and the names.
set(KX_README_SERVICES_PLACEHOLDER "@KX_HOST_SERVICES_DLL@")
set(KX_README_IMPORTS_PLACEHOLDER "@KX_README_IMPORTED_NAMES@")
# A name that only the services library exports, in either C++ ABI's decoration.
set(KX_HOST_SERVICES_SIGNATURE "_ZN6Logger18getDefaultInstanceEv|getDefaultInstance@Logger@@")

# The two packages, by the kind of host each is for, and the file name of each (without .zip).
set(KX_PACKAGE_FLAVOUR_MINGW win32-mingw)
set(KX_PACKAGE_FLAVOUR_VISUAL_STUDIO win32-msvc)
function(kx_package_file_name flavour out)
    set(${out} ${PROJECT_NAME}-${PROJECT_VERSION}-${flavour} PARENT_SCOPE)
endfunction()
# The name of the package this build makes: a rehearsal (KX_PACKAGE_REHEARSAL, the MSVC-ABI
# tree on Linux) carries it in its name, so that nothing that takes a release by its name, by
# hand or by a pattern such as KXProvider-*-win32-msvc.zip, takes it.
function(kx_built_package_file_name flavour out)
    kx_package_file_name(${flavour} name)
    if(KX_PACKAGE_REHEARSAL)
        string(APPEND name -rehearsal)
    endif()
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# The text of each flavour: packaging/readme/<flavour>-<part>.txt fills the placeholder
# KX_README_<PART> of the template, already wrapped and indented for its place. A part is
# configured like the template, so it can name the other package (@KX_MINGW_PACKAGE@,
# @KX_VISUAL_STUDIO_PACKAGE@) or the services library (@KX_HOST_SERVICES_DLL@). Most parts
# continue a sentence or a paragraph of the template, so the final line end of their file is
# not theirs; the runtime files are whole lines of the file list and keep theirs.
set(KX_README_FRAGMENT_DIR ${KX_README_SOURCE_DIR}/packaging/readme)
set(KX_README_INLINE_PARTS host kxquery-runtime symbols install-runtime placement-runtime
                           signature license-source)
set(KX_README_LINE_PARTS runtime-files)

function(kx_package_readme_part flavour part out)
    set(file ${KX_README_FRAGMENT_DIR}/${flavour}-${part}.txt)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "No package README part ${file}")
    endif()
    file(READ ${file} text)
    list(FIND KX_README_LINE_PARTS ${part} line_part)
    if(line_part EQUAL -1)
        string(REGEX REPLACE "\n$" "" text "${text}")
    endif()
    string(CONFIGURE "${text}" text @ONLY)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The log lines with their numbers, as the integrators' page tables them, for a host's log
# monitoring on a machine without that page: each line, then what it means, one note a line.
function(kx_package_readme_log_lines out)
    file(READ ${KX_README_SOURCE_DIR}/docs/integrating.md page)
    # A ';' in a row would split it as a CMake list.
    string(ASCII 1 semicolon)
    string(REPLACE ";" "${semicolon}" page "${page}")
    string(REGEX MATCHALL "\n\\| [^\n]* \\| `SystemInfoFetch\\.cpp\\[[0-9]+\\] -> [^\n]*"
           rows "${page}")
    if(NOT rows)
        message(FATAL_ERROR "docs/integrating.md tables no log line")
    endif()
    set(text "")
    foreach(row IN LISTS rows)
        string(REGEX MATCH "^\n\\| (.+) \\| `([^`]+)`( \\((.*)\\))? \\|$" _ "${row}")
        # The situation, and the notes after the line, if any, each on a line of its own.
        set(line "${CMAKE_MATCH_2}")
        set(notes "${CMAKE_MATCH_1}")
        if(CMAKE_MATCH_4)
            string(APPEND notes ":\n        ${CMAKE_MATCH_4}")
        endif()
        # The Markdown of the cells, code spans and links, as plain text.
        string(REPLACE "`" "" notes "${notes}")
        string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" notes "${notes}")
        string(REPLACE "${semicolon} " ";\n        " notes "${notes}")
        string(REPLACE "${semicolon}" ";" notes "${notes}")
        string(APPEND text "\n    ${line}\n        ${notes}")
    endforeach()
    string(SUBSTRING "${text}" 1 -1 text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The README with every part but the imported names, which stay a placeholder.
function(kx_package_readme_draft flavour output)
    if(NOT EXISTS ${KX_README_FRAGMENT_DIR}/${flavour}-host.txt)
        message(FATAL_ERROR "No package README for the flavour '${flavour}'")
    endif()
    kx_package_file_name(${KX_PACKAGE_FLAVOUR_MINGW} KX_MINGW_PACKAGE)
    kx_package_file_name(${KX_PACKAGE_FLAVOUR_VISUAL_STUDIO} KX_VISUAL_STUDIO_PACKAGE)
    set(KX_HOST_SERVICES_DLL ${KX_README_SERVICES_PLACEHOLDER})
    foreach(part IN LISTS KX_README_INLINE_PARTS KX_README_LINE_PARTS)
        set(file_part ${part})
        if(part STREQUAL "signature" AND KX_PACKAGE_SIGNED)
            set(file_part signature-signed)
        endif()
        string(TOUPPER ${part} name)
        string(REPLACE "-" "_" name ${name})
        kx_package_readme_part(${flavour} ${file_part} KX_README_${name})
    endforeach()
    kx_package_readme_log_lines(KX_README_LOG_LINES)
    # A rehearsal says so first, in its title and in a paragraph of its own.
    set(KX_README_TITLE ${flavour})
    set(KX_README_REHEARSAL "")
    if(KX_PACKAGE_REHEARSAL)
        set(KX_README_TITLE "${flavour}, rehearsal (not a release)")
        file(READ ${KX_README_FRAGMENT_DIR}/${flavour}-rehearsal.txt KX_README_REHEARSAL)
        string(CONFIGURE "${KX_README_REHEARSAL}\n" KX_README_REHEARSAL @ONLY)
    endif()
    set(KX_PACKAGE_FLAVOUR ${flavour})
    kx_built_package_file_name(${flavour} package)
    set(KX_SYMBOLS_FILE_NAME ${package}-symbols)

    # The sample values as kxquery --all prints them: the file that the kxquery_sample_all test
    # holds kxquery and the project README's sample block to.
    file(STRINGS ${KX_README_SOURCE_DIR}/standins/kxfwscan/sample-all.txt KX_SAMPLE_VALUES)
    list(JOIN KX_SAMPLE_VALUES "\n    " KX_SAMPLE_VALUES)

    set(KX_README_IMPORTED_NAMES ${KX_README_IMPORTS_PLACEHOLDER})
    file(READ ${KX_README_SOURCE_DIR}/packaging/README.txt.in template)
    string(CONFIGURE "${template}" text @ONLY)
    file(WRITE ${output} "${text}")
endfunction()

# The README from its draft, with the services library the provider imports the logger from
# and the names it imports from it, one a line. Replaced, not configured: decorated MSVC names
# are full of '@'.
function(kx_package_readme_finish draft provider output)
    kx_pe_import_listing(${provider} listing)
    # Each DLL's line, then its names indented: the services library is the DLL whose names
    # hold the signature. Decorated C++ names hold no ';', so a CMake list carries them.
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    set(names "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^    (.+)")
            list(APPEND names "${CMAKE_MATCH_1}")
        elseif(names MATCHES "${KX_HOST_SERVICES_SIGNATURE}")
            break()
        else()
            set(services "${line}")
            set(names "")
        endif()
    endforeach()
    if(NOT names MATCHES "${KX_HOST_SERVICES_SIGNATURE}")
        message(FATAL_ERROR "${provider} imports the host services from no DLL")
    endif()
    list(JOIN names "\n    " names)
    file(READ ${draft} text)
    string(REPLACE "${KX_README_SERVICES_PLACEHOLDER}" "${services}" text "${text}")
    string(REPLACE "${KX_README_IMPORTS_PLACEHOLDER}" "    ${names}" text "${text}")
    file(WRITE ${output} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
    if(NOT KX_README_DRAFT)
        set(KX_README_DRAFT ${KX_README_OUTPUT}.draft)
        kx_package_readme_draft(${KX_PACKAGE_FLAVOUR} ${KX_README_DRAFT})
    endif()
    kx_package_readme_finish(${KX_README_DRAFT} ${KX_PROVIDER_DLL} ${KX_README_OUTPUT})
endif()
