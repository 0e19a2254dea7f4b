# Build step of a signed package: gives each of the project's own stripped binaries an
# Authenticode signature with osslsigncode, before the checksums and the zip files are written.
#   cmake -DKX_OSSLSIGNCODE=<program> -DKX_OPENSSL=<program> -DKX_SIGN_PKCS12=<file>
#         -DKX_SIGN_PASSWORD_FILE=<file> [-DKX_SIGN_TIMESTAMP_URL=<url>] -DKX_SIGN_TIME=<seconds>
#         -DKX_SIGN_INPUT_DIR=<folder> -DKX_SIGN_FILES=<path>|<path>... -DKX_SIGN_OUTPUT_DIR=<folder>
#         -P KxSign.cmake
# The password stays in its file: both programs read it from there (osslsigncode -readpass,
# openssl -passin file:), so it is on no command line and in no log. The signed files appear in
# KX_SIGN_OUTPUT_DIR all together or not at all: a failure leaves no signed file to package.
cmake_minimum_required(VERSION 3.20)

set(staging ${KX_SIGN_OUTPUT_DIR}.partial)
file(REMOVE_RECURSE ${KX_SIGN_OUTPUT_DIR} ${staging})

function(kx_sign_fail)
    file(REMOVE_RECURSE ${staging})
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "Signing the package: ${text}")
endfunction()

# The first line of a program's complaint, for the message: never the password, which neither
# program prints.
function(kx_first_line text out)
    string(STRIP "${text}" text)
    string(REGEX REPLACE "\n.*" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(file KX_SIGN_PKCS12 KX_SIGN_PASSWORD_FILE)
    if(NOT EXISTS "${${file}}" OR IS_DIRECTORY "${${file}}")
        kx_sign_fail("${${file}} (${file}) does not exist or is not a file")
    endif()
endforeach()

# The certificate in the PKCS#12 file, which also proves that the file reads with the password,
# and its key usages: where they are restricted they must allow digital signatures, and where
# extended key usages are listed they must name code signing (or any purpose).
execute_process(COMMAND ${KX_OPENSSL} pkcs12 -in ${KX_SIGN_PKCS12}
                        -passin file:${KX_SIGN_PASSWORD_FILE} -nokeys -clcerts
                COMMAND ${KX_OPENSSL} x509 -noout -subject -ext keyUsage,extendedKeyUsage
                RESULTS_VARIABLE statuses OUTPUT_VARIABLE certificate ERROR_VARIABLE complaint)
list(GET statuses 0 status)
if(NOT status EQUAL 0 OR NOT certificate MATCHES "subject=")
    kx_first_line("${complaint}" complaint)
    kx_sign_fail("cannot read ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12) with the password in "
                 "${KX_SIGN_PASSWORD_FILE}: the file is unreadable, not a PKCS#12 file, or the "
                 "password is wrong (openssl: ${complaint})")
endif()
string(REGEX MATCH "subject=[^\n]*" subject "${certificate}")
set(problem "")
if(certificate MATCHES "X509v3 Key Usage:[^\n]*\n +([^\n]*)"
   AND NOT CMAKE_MATCH_1 MATCHES "Digital Signature")
    set(problem "its key usage (${CMAKE_MATCH_1}) does not allow digital signatures")
endif()
if(certificate MATCHES "X509v3 Extended Key Usage:[^\n]*\n +([^\n]*)"
   AND NOT CMAKE_MATCH_1 MATCHES "Code Signing|Any Extended Key Usage")
    set(problem "its extended key usage (${CMAKE_MATCH_1}) does not include code signing")
endif()
if(problem)
    kx_sign_fail("the certificate in ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12, ${subject}) cannot sign "
                 "code: ${problem}")
endif()

# Without a timestamp server the signing time is the build's own, so that the same key signs
# the same binary into the same bytes.
if(KX_SIGN_TIMESTAMP_URL)
    set(time_options -ts ${KX_SIGN_TIMESTAMP_URL})
else()
    set(time_options -time ${KX_SIGN_TIME})
endif()
string(REPLACE "|" ";" names "${KX_SIGN_FILES}")
file(MAKE_DIRECTORY ${staging})
foreach(name ${names})
    get_filename_component(folder ${staging}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${KX_OSSLSIGNCODE} sign -pkcs12 ${KX_SIGN_PKCS12}
                            -readpass ${KX_SIGN_PASSWORD_FILE} -h sha256 ${time_options}
                            -in ${KX_SIGN_INPUT_DIR}/${name} -out ${staging}/${name}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE complaint)
    if(NOT status EQUAL 0)
        kx_first_line("${complaint}" complaint)
        kx_sign_fail("osslsigncode could not sign ${name} with ${KX_SIGN_PKCS12} "
                     "(KX_SIGN_PKCS12): ${complaint}")
    endif()
endforeach()
file(RENAME ${staging} ${KX_SIGN_OUTPUT_DIR})
list(JOIN names ", " names)
message(STATUS "Signed ${names} with the certificate of ${subject}")
