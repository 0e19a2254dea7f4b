# The package's README.txt, from packaging/README.txt.in, for one package flavour: which host
# the package is for, the runtime DLLs it carries or expects, and what a host built the other
# way needs instead, and whether its binaries are signed. Windows users open it in any
# editor, so every line ends in CRLF.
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
#         -P cmake/modules/KxPackageReadme.cmake

set(KX_README_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../..)
# The reader of the provider's imports, run with the tree's Python 3 (KxPython.cmake); a script
# run by hand without -DPython3_EXECUTABLE=<python> takes the first one it finds.
get_filename_component(KX_PE_IMPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/pe_imports.py
                       ABSOLUTE)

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

# The text of each flavour. Each part fills one placeholder of the template; a part that spans
# lines is already wrapped and indented for its place.
macro(kx_package_readme_parts)
    kx_package_file_name(${KX_PACKAGE_FLAVOUR_MINGW} mingw)
    kx_package_file_name(${KX_PACKAGE_FLAVOUR_VISUAL_STUDIO} msvc)

    set(KX_README_HOST_win32-mingw
"This package is for hosts built with MinGW-w64 GCC (32-bit, posix threads, the shared
libstdc++ runtime). The host hands the provider its own std::string and std::vector, so
the provider must come from the same compiler and C++ runtime as the host. It imports
the MinGW-w64 GCC runtime DLLs, which this package carries.

A host built with Visual Studio (Release, /MD) needs the Visual Studio build's package
instead, ${msvc}.zip, whose provider
uses the Visual C++ runtime (msvcp140.dll, vcruntime140.dll) instead of these DLLs. Only a
Visual Studio build on Windows makes that package: the project's hosted Windows CI job, or
in the source folder (a clone of the project's source repository), from a Developer
Command Prompt:

    cmake --preset vs2022-win32-release
    cmake --build --preset vs2022-win32-release --target PACKAGE")
    set(KX_README_RUNTIME_FILES_win32-mingw
"    libstdc++-6.dll                 the C++ runtime the provider imports (MinGW-w64 GCC)
    libgcc_s_dw2-1.dll
    libwinpthread-1.dll
")
    set(KX_README_KXQUERY_RUNTIME_win32-mingw " and the runtime DLLs")
    set(KX_README_SYMBOLS_win32-mingw
"unpack it over this package and a debugger finds each binary's symbols beside
it (each binary carries a debug link to its .debug file).")
    set(KX_README_INSTALL_RUNTIME_win32-mingw
"Unless the host ships the same
   MinGW-w64 GCC runtime already, copy the three runtime DLLs to where the loader looks
   for them, which depends on how the host loads the provider (\"Where the DLLs must be\").")
    set(KX_README_PLACEMENT_RUNTIME_win32-mingw
"@KX_HOST_SERVICES_DLL@ and the three runtime DLLs, which a host built
with the same shared runtime has loaded already")
    set(KX_README_SIGNATURE_win32-mingw
"The binaries in this package are unsigned: none carries an Authenticode signature.")
    set(KX_README_SIGNATURE_win32-mingw_signed
"KXProvider.dll, kxquery.exe, HostServices.dll and the stand-in KXFwScan.dll carry an
Authenticode signature (Explorer: Properties, Digital Signatures). The runtime DLLs are
MinGW-w64 GCC's, as Debian builds them, and are not signed.")
    set(KX_README_LICENSE_SOURCE_win32-mingw
"each notice is the copyright
file of the Debian package the build took it from:")

    set(KX_README_HOST_win32-msvc
"This package is for hosts built with Visual Studio 2015 to 2022 (32-bit, Release, the DLL
C runtime /MD). The host hands the provider its own std::string and std::vector, so the
provider must come from the same compiler family and C++ runtime as the host. It carries
no runtime DLLs: the provider and kxquery import the Visual C++ runtime (msvcp140.dll,
vcruntime140.dll), installed for the host by the Visual C++ Redistributable for Visual
Studio 2015-2022 (x86), and ucrtbase.dll, which comes with Windows. That runtime must be
at least as new as the Visual Studio that built the provider; a host that carries an
older one needs the current redistributable. A host built in Debug (/MDd) needs a Debug
build of the provider.

A host built with MinGW-w64 GCC needs the MinGW package instead,
${mingw}.zip, which carries that compiler's runtime DLLs
(libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll).")
    set(KX_README_RUNTIME_FILES_win32-msvc "")
    set(KX_README_KXQUERY_RUNTIME_win32-msvc
"; it needs the Visual
                                    C++ runtime installed, as the host does")
    set(KX_README_SYMBOLS_win32-msvc
"unpack it over this package and a debugger (Visual Studio,
WinDbg) finds each binary's .pdb file beside it.")
    set(KX_README_INSTALL_RUNTIME_win32-msvc
"It needs no DLL of ours
   beside it, only the Visual C++ runtime that the host uses already.")
    set(KX_README_PLACEMENT_RUNTIME_win32-msvc
"@KX_HOST_SERVICES_DLL@ alone: the Visual C++ runtime lies in the
system folder")
    set(KX_README_SIGNATURE_win32-msvc
"This build signs nothing itself: a binary carries an Authenticode signature only where it
was signed with signtool before the package was made (Explorer: Properties, Digital
Signatures).")
    set(KX_README_LICENSE_SOURCE_win32-msvc
"each notice is the copyright
file of the vcpkg port the build took it from:")
endmacro()

# The README with every part but the imported names, which stay a placeholder.
function(kx_package_readme_draft flavour output)
    kx_package_readme_parts()
    if(NOT DEFINED KX_README_HOST_${flavour})
        message(FATAL_ERROR "No package README for the flavour '${flavour}'")
    endif()
    if(KX_PACKAGE_SIGNED)
        set(KX_README_SIGNATURE_${flavour} "${KX_README_SIGNATURE_${flavour}_signed}")
    endif()
    foreach(part HOST RUNTIME_FILES KXQUERY_RUNTIME SYMBOLS INSTALL_RUNTIME PLACEMENT_RUNTIME
                 SIGNATURE LICENSE_SOURCE)
        set(KX_README_${part} "${KX_README_${part}_${flavour}}")
    endforeach()
    set(KX_PACKAGE_FLAVOUR ${flavour})
    kx_package_file_name(${flavour} package)
    set(KX_SYMBOLS_FILE_NAME ${package}-symbols)

    # The sample values as kxquery --all prints them: the file that the kxquery_sample_all test
    # holds kxquery and the project README's sample block to.
    file(STRINGS ${KX_README_SOURCE_DIR}/standins/kxfwscan/sample-all.txt KX_SAMPLE_VALUES)
    list(JOIN KX_SAMPLE_VALUES "\n    " KX_SAMPLE_VALUES)

    set(KX_README_IMPORTED_NAMES ${KX_README_IMPORTS_PLACEHOLDER})
    set(KX_HOST_SERVICES_DLL ${KX_README_SERVICES_PLACEHOLDER})
    file(READ ${KX_README_SOURCE_DIR}/packaging/README.txt.in template)
    string(CONFIGURE "${template}" text @ONLY)
    file(WRITE ${output} "${text}")
endfunction()

# The README from its draft, with the services library the provider imports the logger from
# and the names it imports from it, one a line. Replaced, not configured: decorated MSVC names
# are full of '@'. Every newline, those inside the parts as well, becomes CRLF here.
function(kx_package_readme_finish draft provider output)
    if(NOT Python3_EXECUTABLE)
        find_package(Python3 REQUIRED QUIET COMPONENTS Interpreter)
    endif()
    execute_process(COMMAND ${Python3_EXECUTABLE} ${KX_PE_IMPORTS_SCRIPT} ${provider}
                    OUTPUT_VARIABLE listing ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        string(STRIP "${error}" error)
        message(FATAL_ERROR "${error}")
    endif()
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
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${output} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.20)
    if(NOT KX_README_DRAFT)
        set(KX_README_DRAFT ${KX_README_OUTPUT}.draft)
        kx_package_readme_draft(${KX_PACKAGE_FLAVOUR} ${KX_README_DRAFT})
    endif()
    kx_package_readme_finish(${KX_README_DRAFT} ${KX_PROVIDER_DLL} ${KX_README_OUTPUT})
endif()
