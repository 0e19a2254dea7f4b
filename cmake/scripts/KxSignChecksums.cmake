# Install step of a signed package, run once SHA256SUMS lies in the install tree: writes
# SHA256SUMS.p7s beside it, a detached CMS signature of it made with the key that signed the
# binaries, so that the files that carry no Authenticode signature of their own (the runtime
# DLLs, the README, the headers, the bill of materials, the sample discovery library) are
# vouched for through their checksums. Then it verifies the signature as a user would.
#   cmake -DKX_SIGN_SETTINGS=<file> -DKX_SIGN_CHECKSUMS=<SHA256SUMS> -P KxSignChecksums.cmake
# The settings are those of the binaries' signing step (KxSign.cmake), whose certificate
# checks have passed before any install step runs. The signature has no signed attributes, so
# no signing time: the same key signs the same SHA256SUMS into the same bytes (with RSA).
cmake_minimum_required(VERSION 3.25)
include(${KX_SIGN_SETTINGS})

set(signature ${KX_SIGN_CHECKSUMS}.p7s)
set(work ${KX_SIGN_OUTPUT_DIR}.cms)
file(REMOVE_RECURSE ${work} ${signature})
file(MAKE_DIRECTORY ${work})

function(kx_sign_checksums_fail what complaint)
    file(REMOVE_RECURSE ${work} ${signature})
    string(STRIP "${complaint}" complaint)
    string(REGEX REPLACE "\n.*" "" complaint "${complaint}")
    message(FATAL_ERROR "Signing the package's checksums: ${what} (openssl: ${complaint})")
endfunction()

# openssl takes the key from the PKCS#12 file itself, the password from its file; the
# certificates it needs in PEM: the signing one, and the chain to carry in the signature.
set(signer ${work}/signer.pem)
set(issuers ${work}/issuers.pem)
set(certificates ${work}/certificates.pem)
foreach(output "${signer};-clcerts" "${issuers};-cacerts" "${certificates};")
    list(GET output 0 file)
    list(SUBLIST output 1 -1 which)
    execute_process(COMMAND ${KX_OPENSSL} pkcs12 -in ${KX_SIGN_PKCS12}
                            -passin file:${KX_SIGN_PASSWORD_FILE} -nokeys ${which} -out ${file}
                    RESULT_VARIABLE status ERROR_VARIABLE complaint)
    if(NOT status EQUAL 0)
        kx_sign_checksums_fail("cannot read the certificates of ${KX_SIGN_PKCS12} "
                               "(KX_SIGN_PKCS12)" "${complaint}")
    endif()
endforeach()
file(READ ${issuers} chain)
set(carry "")
if(chain MATCHES "BEGIN CERTIFICATE")
    set(carry -certfile ${issuers})
endif()
execute_process(COMMAND ${KX_OPENSSL} cms -sign -binary -noattr -md sha256
                        -in ${KX_SIGN_CHECKSUMS} -signer ${signer} ${carry}
                        -inkey ${KX_SIGN_PKCS12} -keyform P12
                        -passin file:${KX_SIGN_PASSWORD_FILE} -outform DER -out ${signature}
                RESULT_VARIABLE status ERROR_VARIABLE complaint)
if(NOT status EQUAL 0)
    kx_sign_checksums_fail("cannot sign ${KX_SIGN_CHECKSUMS} with ${KX_SIGN_PKCS12} "
                           "(KX_SIGN_PKCS12)" "${complaint}")
endif()

# As a user checks it: a code-signing certificate's purpose is not S/MIME, openssl cms's
# default, so -purpose any. The roots are those of the binaries' verification.
if(KX_SIGN_TRUST_ANCHOR)
    set(roots ${KX_SIGN_TRUST_ANCHOR})
else()
    set(roots ${certificates})
endif()
execute_process(COMMAND ${KX_OPENSSL} cms -verify -binary -inform DER -in ${signature}
                        -content ${KX_SIGN_CHECKSUMS} -CAfile ${roots} -purpose any
                        -out ${work}/verified
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE complaint)
if(NOT status EQUAL 0)
    string(REGEX MATCH "Verify error:[^\n]*" reason "${complaint}")
    kx_sign_checksums_fail("${signature} does not verify against ${roots}"
                           "${reason}\n${complaint}")
endif()
file(REMOVE_RECURSE ${work})
file(CHMOD ${signature} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Signed and verified: ${signature}")
