# Build step of a signed package: gives each of the project's own stripped binaries an
# Authenticode signature with osslsigncode, and verifies each signature, before the checksums
# and the zip files are written.
#   cmake -DKX_SIGN_SETTINGS=<file> -P KxSign.cmake
# The settings file, which cmake/modules/KxSigning.cmake writes, sets KX_OSSLSIGNCODE and
# KX_OPENSSL (the programs), KX_SIGN_PKCS12, KX_SIGN_PASSWORD_FILE, KX_SIGN_TIMESTAMP_URL (may be
# empty), KX_SIGN_TIME (the build time, in seconds since 1970), KX_SIGN_INPUT_DIR, KX_SIGN_FILES
# (<path>|<path>..., under the input folder) and KX_SIGN_OUTPUT_DIR.
# The password stays in its file: both programs read it from there (osslsigncode -readpass,
# openssl -passin file:), so it is on no command line and in no log. The signed files appear in
# KX_SIGN_OUTPUT_DIR all together or not at all: a failure leaves no signed file to package.
cmake_minimum_required(VERSION 3.25)
include(${KX_SIGN_SETTINGS})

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

# The value of one of the certificate's extensions as openssl prints it, on the line below its
# name ("Digital Signature, Key Encipherment"), or empty when the certificate has none.
function(kx_extension certificate name out)
    set(value "")
    if(certificate MATCHES "X509v3 ${name}:[^\n]*\n +([^\n]*)")
        string(STRIP "${CMAKE_MATCH_1}" value)
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

foreach(file KX_SIGN_PKCS12 KX_SIGN_PASSWORD_FILE)
    if(NOT EXISTS "${${file}}" OR IS_DIRECTORY "${${file}}")
        kx_sign_fail("${${file}} (${file}) does not exist or is not a file")
    endif()
endforeach()

# The certificate in the PKCS#12 file, which also proves that the file reads with the password:
# its subject, its validity in ISO 8601 (which compares as text), and its key usages.
execute_process(COMMAND ${KX_OPENSSL} pkcs12 -in ${KX_SIGN_PKCS12}
                        -passin file:${KX_SIGN_PASSWORD_FILE} -nokeys -clcerts
                COMMAND ${KX_OPENSSL} x509 -noout -subject -dates -dateopt iso_8601
                        -ext keyUsage,extendedKeyUsage
                RESULTS_VARIABLE statuses OUTPUT_VARIABLE certificate ERROR_VARIABLE complaint)
if(NOT statuses STREQUAL "0;0" OR NOT certificate MATCHES "subject=")
    kx_first_line("${complaint}" complaint)
    kx_sign_fail("cannot read ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12) with the password in "
                 "${KX_SIGN_PASSWORD_FILE}: the file is unreadable, not a PKCS#12 file, or the "
                 "password is wrong (openssl: ${complaint})")
endif()
string(REGEX MATCH "subject=[^\n]*" subject "${certificate}")
string(REGEX MATCH "notBefore=([^\n]*)" ignored "${certificate}")
set(not_before "${CMAKE_MATCH_1}")
string(REGEX MATCH "notAfter=([^\n]*)" ignored "${certificate}")
set(not_after "${CMAKE_MATCH_1}")
kx_extension("${certificate}" "Key Usage" key_usage)
kx_extension("${certificate}" "Extended Key Usage" extended_key_usage)
string(REPLACE ", " ";" extended_key_usages "${extended_key_usage}")

# Valid now, when the step runs, not at the build time: a signature without a timestamp holds
# only while its certificate does, since a verifier checks the certificate against the time it
# verifies (osslsigncode verify does, as Windows does), and a timestamp server stamps the
# current time. The build time is only the signing time the signatures carry; it may lie
# before the certificate was issued (an old commit signed with today's certificate), and
# osslsigncode verify accepts that.
string(TIMESTAMP now "%Y-%m-%d %H:%M:%SZ" UTC)
set(problems "")
if(now STRLESS not_before)
    list(APPEND problems "it is not valid yet: valid from ${not_before} to ${not_after}, and "
                         "it is ${now}")
elseif(not_after STRLESS now)
    list(APPEND problems "it has expired: valid from ${not_before} to ${not_after}, and it is "
                         "${now}")
endif()
# No key usage at all leaves every usage allowed.
if(key_usage AND NOT key_usage MATCHES "Digital Signature")
    list(APPEND problems "its key usage (${key_usage}) does not allow digital signatures")
endif()
# Code signing must be named: anyExtendedKeyUsage alone is not enough for osslsigncode verify
# ("Unsupported Signer's certificate purpose"), and code-signing certificates that a public CA
# issues always name it.
if(extended_key_usage STREQUAL "")
    list(APPEND problems "it names no extended key usage, and code signing needs Code Signing")
elseif(NOT "Code Signing" IN_LIST extended_key_usages)
    set(why "")
    if("Any Extended Key Usage" IN_LIST extended_key_usages)
        set(why ", and osslsigncode verify refuses a signature that has Any Extended Key Usage "
                "alone")
    endif()
    list(APPEND problems "its extended key usage (${extended_key_usage}) does not include Code "
                         "Signing${why}")
endif()
if(problems)
    list(JOIN problems "; " problems)
    kx_sign_fail("the certificate in ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12, ${subject}) cannot sign "
                 "code: ${problems}")
endif()

# The certificates the PKCS#12 file carries, the signing one and its chain: the only ones the
# verification trusts.
file(MAKE_DIRECTORY ${staging})
set(chain ${staging}/certificates.pem)
execute_process(COMMAND ${KX_OPENSSL} pkcs12 -in ${KX_SIGN_PKCS12}
                        -passin file:${KX_SIGN_PASSWORD_FILE} -nokeys -out ${chain}
                RESULT_VARIABLE status ERROR_VARIABLE complaint)
if(NOT status EQUAL 0)
    kx_first_line("${complaint}" complaint)
    kx_sign_fail("cannot read the certificates of ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12): "
                 "${complaint}")
endif()

# Without a timestamp server the signing time is the build's own, so that the same key signs
# the same binary into the same bytes.
if(KX_SIGN_TIMESTAMP_URL)
    set(time_options -ts ${KX_SIGN_TIMESTAMP_URL})
else()
    set(time_options -time ${KX_SIGN_TIME})
endif()
string(REPLACE "|" ";" names "${KX_SIGN_FILES}")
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

# Each signed file as a user's verifier sees it, now: made by this certificate, with SHA-256.
# The revocation lists that a certificate names are not fetched, so that the build needs no
# network but the timestamp server it is given: osslsigncode 2.6 and later fetch them unless
# told not to, 2.5 (Debian 12's) fetches none and has no such option.
execute_process(COMMAND ${KX_OSSLSIGNCODE} verify --help OUTPUT_VARIABLE help ERROR_VARIABLE help)
set(offline "")
if(help MATCHES "-ignore-crl")
    set(offline -ignore-crl)
endif()
foreach(name ${names})
    execute_process(COMMAND ${KX_OSSLSIGNCODE} verify -CAfile ${chain} ${offline}
                            -in ${staging}/${name}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE complaint)
    if(NOT status EQUAL 0 OR NOT output MATCHES "Message digest algorithm *: SHA256")
        string(REGEX MATCH "[^\n]*(Error|error|failed|Hash algorithm|digest algorithm)[^\n]*"
               complaint "${output}\n${complaint}")
        string(STRIP "${complaint}" complaint)
        kx_sign_fail("${name}, signed with ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12), does not verify "
                     "with osslsigncode against its certificate: ${complaint}")
    endif()
endforeach()
file(REMOVE ${chain})
file(RENAME ${staging} ${KX_SIGN_OUTPUT_DIR})
list(JOIN names ", " names)
message(STATUS "Signed and verified ${names} with the certificate of ${subject}")
if(NOT KX_SIGN_TIMESTAMP_URL)
    message("Signing the package: without a timestamp server (KX_SIGN_TIMESTAMP_URL) the "
            "signatures lapse with the certificate, on ${not_after}")
endif()
