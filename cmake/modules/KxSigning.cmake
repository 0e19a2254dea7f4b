# Authenticode signatures for the MinGW package and the MSVC-ABI tree's rehearsal of the Visual
# Studio package, made with osslsigncode when the user gives a certificate: KX_SIGN_PKCS12 (a
# PKCS#12 file with the key and its certificate) and KX_SIGN_PASSWORD_FILE (a file holding its
# password, read only by the signing programs). KX_SIGN_TRUST_ANCHOR (optional) names the root
# certificate the signatures must verify against. Without them nothing is signed and the
# package's README.txt says so. The project's own binaries are signed after stripping (or, in
# the MSVC ABI, copying), before the checksums and the zip files (cmake/scripts/KxSign.cmake),
# and SHA256SUMS once it is written (cmake/scripts/KxSignChecksums.cmake); the runtime DLLs,
# which are not ours, and the sample discovery library stay as they are.

set(KX_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file whose key signs the package's binaries")
set(KX_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of KX_SIGN_PKCS12")
set(KX_SIGN_TRUST_ANCHOR "" CACHE FILEPATH
    "Root certificate (PEM) the signatures must verify against (empty: their own chain only)")
set(KX_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 timestamp server for the signatures (empty: the signing time is the build's)")
set(KX_SIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/KxSign.cmake)
set(KX_SIGN_CHECKSUMS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/KxSignChecksums.cmake)

# The password never is a setting: a cache entry would keep it in CMakeCache.txt and put it
# on the signing step's command line. Removed before stopping, so that the cache saved on the
# way out no longer holds it.
if(DEFINED CACHE{KX_SIGN_PASSWORD})
    unset(KX_SIGN_PASSWORD CACHE)
    message(FATAL_ERROR "KX_SIGN_PASSWORD is no setting: the password comes from a file, named "
            "by KX_SIGN_PASSWORD_FILE, so that it reaches no command line and no file of the "
            "build tree. KX_SIGN_PASSWORD has been removed from the cache; configure again "
            "with -DKX_SIGN_PASSWORD_FILE=<file holding the password>")
endif()

set(KX_PACKAGE_SIGNED OFF)
if(KX_SIGN_PKCS12 STREQUAL "" AND KX_SIGN_PASSWORD_FILE STREQUAL "")
    return()
endif()
if(KX_SIGN_PKCS12 STREQUAL "" OR KX_SIGN_PASSWORD_FILE STREQUAL "")
    message(FATAL_ERROR "Signing needs both KX_SIGN_PKCS12 and KX_SIGN_PASSWORD_FILE")
endif()
# A value that names no file may be the password itself, given by mistake: the message does
# not show it, and the cache forgets it.
if(NOT EXISTS "${KX_SIGN_PASSWORD_FILE}" OR IS_DIRECTORY "${KX_SIGN_PASSWORD_FILE}")
    unset(KX_SIGN_PASSWORD_FILE CACHE)
    message(FATAL_ERROR "KX_SIGN_PASSWORD_FILE names no file: give the path of a file that "
            "holds the password of KX_SIGN_PKCS12 on its first line. Its value is not shown, in "
            "case it was the password itself, and has been removed from the cache")
endif()
if(NOT KX_SIGN_TRUST_ANCHOR STREQUAL ""
   AND (NOT EXISTS "${KX_SIGN_TRUST_ANCHOR}" OR IS_DIRECTORY "${KX_SIGN_TRUST_ANCHOR}"))
    message(FATAL_ERROR "KX_SIGN_TRUST_ANCHOR (${KX_SIGN_TRUST_ANCHOR}) names no file: give a "
            "root certificate in PEM, or leave it empty")
endif()
if(NOT MINGW AND NOT KX_MSVC_WINE)
    message(FATAL_ERROR "KX_SIGN_PKCS12 signs the MinGW package and build/msvc's rehearsal "
            "only; sign a Visual Studio build with signtool (docs/building.md, \"Signed "
            "packages\")")
endif()
find_program(KX_OSSLSIGNCODE osslsigncode)
find_program(KX_OPENSSL openssl)
foreach(program KX_OSSLSIGNCODE KX_OPENSSL)
    if(NOT ${program})
        message(FATAL_ERROR "Signing needs ${program}: install it with scripts/setup.sh")
    endif()
endforeach()
set(KX_PACKAGE_SIGNED ON)
set(KX_SIGNED_DIR ${CMAKE_BINARY_DIR}/package-stage/signed)
set(KX_SIGN_SETTINGS_FILE ${CMAKE_BINARY_DIR}/package-stage/sign-settings.cmake)

# Signs the stripped binaries named, all in one step that runs on every build, so that a
# changed key or password file takes effect and a missing one, or a certificate no longer
# valid, stops the build; it signs again only when its inputs have changed. The step reads
# its settings from a file generated here (the names are generator expressions), so that its
# command line, in the build files and in the process list while it runs, names no setting.
function(kx_sign_package_files stripped_dir depends)
    list(JOIN ARGN "|" names)
    set(settings ${KX_SIGN_SETTINGS_FILE})
    set(content "# Written by cmake/modules/KxSigning.cmake: the settings of the signing step.\n")
    foreach(setting KX_OSSLSIGNCODE KX_OPENSSL KX_SIGN_PKCS12 KX_SIGN_PASSWORD_FILE
                    KX_SIGN_TRUST_ANCHOR KX_SIGN_TIMESTAMP_URL)
        string(APPEND content "set(${setting} [==[${${setting}}]==])\n")
    endforeach()
    string(APPEND content "set(KX_SIGN_TIME ${KX_SOURCE_DATE_EPOCH})\n"
                          "set(KX_SIGN_INPUT_DIR [==[${stripped_dir}]==])\n"
                          "set(KX_SIGN_FILES [==[${names}]==])\n"
                          "set(KX_SIGN_OUTPUT_DIR [==[${KX_SIGNED_DIR}]==])\n")
    file(GENERATE OUTPUT ${settings} CONTENT "${content}")
    add_custom_target(kx_package_sign ALL
        COMMAND ${CMAKE_COMMAND} -DKX_SIGN_SETTINGS=${settings} -P ${KX_SIGN_SCRIPT}
        COMMENT "Signing the package's own binaries"
        VERBATIM)
    add_dependencies(kx_package_sign ${depends})
endfunction()

# Signs SHA256SUMS in the install tree, given as a path that install code expands, in an install
# step that must come after the one that writes it.
function(kx_sign_package_checksums checksums component)
    install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\"
                                          \"-DKX_SIGN_SETTINGS=${KX_SIGN_SETTINGS_FILE}\"
                                          \"-DKX_SIGN_CHECKSUMS=${checksums}\"
                                          -P \"${KX_SIGN_CHECKSUMS_SCRIPT}\"
                                  COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT ${component})
endfunction()
