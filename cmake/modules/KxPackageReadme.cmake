# The package's README.txt, from packaging/README.txt.in, for one package flavour: which host
# the package is for, the runtime DLLs it carries or expects, and what a host built the other
# way needs instead, and whether its binaries are signed, each in the template's paragraphs for
# that flavour. Its log lines are the rows of discovery/log-lines.txt. Every line ends in LF,
# as in every other text file of the package: the editors of Windows 10 and later read it,
# and the package keeps one convention.
#
# It lists the names the provider imports from the host's services library, read from the built
# KXProvider.dll's import table. So in a build tree KxPackageRules.cmake writes the rest at
# configure time with kx_package_readme_draft(), and a build step fills the names in from the
# DLL once it is linked with kx_package_readme_finish(), running
# cmake/scripts/KxWritePackageReadme.cmake.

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

# The template holds whole paragraphs, and the ones that differ between the packages stand in
# blocks: a line "@{<conditions>" opens one, a line "@}" closes it, and it is kept when every
# condition holds. The conditions are the flavour, signed or unsigned, and rehearsal or
# release. Its slots (@NAME@) hold facts alone: names, numbers, paths and lists.
set(KX_README_TEMPLATE ${KX_README_SOURCE_DIR}/packaging/README.txt.in)
# The provider's log lines, with their situations and notes (discovery/log-lines.txt).
set(KX_README_LOG_LINE_TABLE ${KX_README_SOURCE_DIR}/discovery/log-lines.txt)

# The text with the blocks whose conditions hold, each without its opening and closing line.
function(kx_package_readme_blocks text conditions out)
    set(known ${KX_PACKAGE_FLAVOUR_MINGW} ${KX_PACKAGE_FLAVOUR_VISUAL_STUDIO} signed unsigned
              rehearsal release)
    # What is left to read always begins with the line end before it, so that a block that
    # opens the text, or follows another, is found like every other.
    string(PREPEND text "\n")
    set(kept "")
    while(TRUE)
        string(FIND "${text}" "\n@{" open)
        if(open EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${text}" 1 ${open} before)
        string(APPEND kept "${before}")
        math(EXPR open "${open} + 1")
        string(SUBSTRING "${text}" ${open} -1 text)
        string(FIND "${text}" "\n" line_end)
        math(EXPR length "${line_end} - 2")
        string(SUBSTRING "${text}" 2 ${length} wanted)
        string(FIND "${text}" "\n@}\n" close)
        if(close LESS line_end)
            message(FATAL_ERROR "The README block '${wanted}' of ${KX_README_TEMPLATE} is not closed")
        endif()
        math(EXPR length "${close} - ${line_end}")
        math(EXPR line_end "${line_end} + 1")
        string(SUBSTRING "${text}" ${line_end} ${length} body)
        math(EXPR close "${close} + 3")
        string(SUBSTRING "${text}" ${close} -1 text)
        string(REPLACE " " ";" wanted "${wanted}")
        set(holds TRUE)
        foreach(condition IN LISTS wanted)
            if(NOT condition IN_LIST known)
                message(FATAL_ERROR "The README block condition '${condition}' is none of: ${known}")
            endif()
            if(NOT condition IN_LIST conditions)
                set(holds FALSE)
            endif()
        endforeach()
        if(holds)
            string(APPEND kept "${body}")
        endif()
    endwhile()
    string(SUBSTRING "${text}" 1 -1 text)
    string(APPEND kept "${text}")
    set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# The log lines of discovery/log-lines.txt, for a host's log monitoring on a machine without
# the integrators' page: each line, then its situation and its notes, one a line.
function(kx_package_readme_log_lines out)
    file(STRINGS ${KX_README_LOG_LINE_TABLE} rows REGEX "^[^#]")
    if(NOT rows)
        message(FATAL_ERROR "${KX_README_LOG_LINE_TABLE} holds no log line")
    endif()
    set(text "")
    foreach(row IN LISTS rows)
        # Its fields, as a list: tabs between them, no ';' inside one.
        string(REPLACE "\t" ";" fields "${row}")
        list(POP_FRONT fields situation line)
        if(NOT line MATCHES "^SystemInfoFetch\\.cpp\\[[0-9]+\\] -> ")
            message(FATAL_ERROR "${KX_README_LOG_LINE_TABLE}: no log line in the row '${row}'")
        endif()
        set(notes "${situation}")
        if(fields)
            list(JOIN fields ";\n        " fields)
            string(APPEND notes ":\n        ${fields}")
        endif()
        string(APPEND text "\n    ${line}\n        ${notes}")
    endforeach()
    string(SUBSTRING "${text}" 1 -1 text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The README with every part but the imported names, which stay a placeholder.
function(kx_package_readme_draft flavour output)
    set(flavours ${KX_PACKAGE_FLAVOUR_MINGW} ${KX_PACKAGE_FLAVOUR_VISUAL_STUDIO})
    if(NOT flavour IN_LIST flavours)
        message(FATAL_ERROR "No package README for the flavour '${flavour}'")
    endif()
    set(conditions ${flavour})
    if(KX_PACKAGE_SIGNED)
        list(APPEND conditions signed)
    else()
        list(APPEND conditions unsigned)
    endif()
    # A rehearsal says so first, in its title and in a paragraph of its own.
    if(KX_PACKAGE_REHEARSAL)
        list(APPEND conditions rehearsal)
    else()
        list(APPEND conditions release)
    endif()
    kx_package_file_name(${KX_PACKAGE_FLAVOUR_MINGW} KX_MINGW_PACKAGE)
    kx_package_file_name(${KX_PACKAGE_FLAVOUR_VISUAL_STUDIO} KX_VISUAL_STUDIO_PACKAGE)
    set(KX_HOST_SERVICES_DLL ${KX_README_SERVICES_PLACEHOLDER})
    kx_package_readme_log_lines(KX_README_LOG_LINES)
    set(KX_PACKAGE_FLAVOUR ${flavour})
    kx_built_package_file_name(${flavour} package)
    set(KX_SYMBOLS_FILE_NAME ${package}-symbols)

    # The sample values as kxquery --all prints them: the file that the kxquery_sample_all test
    # holds kxquery and the project README's sample block to.
    file(STRINGS ${KX_README_SOURCE_DIR}/standins/kxfwscan/sample-all.txt KX_SAMPLE_VALUES)
    list(JOIN KX_SAMPLE_VALUES "\n    " KX_SAMPLE_VALUES)

    set(KX_README_IMPORTED_NAMES ${KX_README_IMPORTS_PLACEHOLDER})
    file(READ ${KX_README_TEMPLATE} template)
    kx_package_readme_blocks("${template}" "${conditions}" template)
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
