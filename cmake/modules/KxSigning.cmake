# Authenticode signatures for the MinGW package, made with osslsigncode when the user gives a
# certificate: KX_SIGN_PKCS12 (a PKCS#12 file with the key and its certificate) and
# KX_SIGN_PASSWORD_FILE (a file holding its password, read only by the signing programs).
# Without them nothing is signed and the package's README.txt says so. The project's own
# binaries are signed after stripping, before the checksums and the zip files
# (cmake/scripts/KxSign.cmake); the runtime DLLs, which are not ours, stay as they are.

set(KX_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file whose key signs the package's binaries")
set(KX_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of KX_SIGN_PKCS12")
set(KX_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 timestamp server for the signatures (empty: the signing time is the build's)")

set(KX_PACKAGE_SIGNED OFF)
if(KX_SIGN_PKCS12 STREQUAL "" AND KX_SIGN_PASSWORD_FILE STREQUAL "")
    return()
endif()
if(KX_SIGN_PKCS12 STREQUAL "" OR KX_SIGN_PASSWORD_FILE STREQUAL "")
    message(FATAL_ERROR "Signing needs both KX_SIGN_PKCS12 and KX_SIGN_PASSWORD_FILE")
endif()
if(NOT MINGW)
    message(FATAL_ERROR "KX_SIGN_PKCS12 signs the MinGW package only; sign a Visual Studio "
            "build with signtool (docs/building.md, \"Signed packages\")")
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

# Signs the stripped binaries named, all in one step that runs on every build, so that a
# changed key or password file takes effect and a missing one stops the build.
function(kx_sign_package_files stripped_dir depends)
    list(JOIN ARGN "|" names)
    add_custom_target(kx_package_sign ALL
        COMMAND ${CMAKE_COMMAND} -DKX_OSSLSIGNCODE=${KX_OSSLSIGNCODE} -DKX_OPENSSL=${KX_OPENSSL}
                -DKX_SIGN_PKCS12=${KX_SIGN_PKCS12} -DKX_SIGN_PASSWORD_FILE=${KX_SIGN_PASSWORD_FILE}
                -DKX_SIGN_TIMESTAMP_URL=${KX_SIGN_TIMESTAMP_URL} -DKX_SIGN_TIME=${KX_SOURCE_DATE_EPOCH}
                -DKX_SIGN_INPUT_DIR=${stripped_dir} -DKX_SIGN_FILES=${names}
                -DKX_SIGN_OUTPUT_DIR=${KX_SIGNED_DIR}
                -P ${PROJECT_SOURCE_DIR}/cmake/scripts/KxSign.cmake
        COMMENT "Signing the package's own binaries"
        VERBATIM)
    add_dependencies(kx_package_sign ${depends})
endfunction()
