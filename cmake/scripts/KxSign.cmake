# Build step of a signed package: gives each of the project's own stripped binaries an
# Authenticode signature with osslsigncode, and verifies each signature, before the checksums
# and the zip files are written.
#   cmake -DKX_SIGN_SETTINGS=<file> -P KxSign.cmake
# The settings file, which cmake/modules/KxSigning.cmake writes, sets KX_OSSLSIGNCODE and
# KX_OPENSSL (the programs), KX_SIGN_PKCS12, KX_SIGN_PASSWORD_FILE, KX_SIGN_TRUST_ANCHOR and
# KX_SIGN_TIMESTAMP_URL (both may be empty), KX_SIGN_TIME (the build time, in seconds since
# 1970), KX_SIGN_INPUT_DIR, KX_SIGN_FILES (<path>|<path>..., under the input folder) and
# KX_SIGN_OUTPUT_DIR.
# The password stays in its file: both programs read it from there (osslsigncode -readpass,
# openssl -passin file:), so it is on no command line and in no log. The signed files appear in
# KX_SIGN_OUTPUT_DIR all together or not at all: a failure leaves no signed file to package.
# The step runs in every pass of the build, CPack's own included, and judges the certificate in
# each; it signs again only when what the signed files are made of has changed, so that one
# package is signed once.
cmake_minimum_required(VERSION 3.25)
include(${KX_SIGN_SETTINGS})

set(staging ${KX_SIGN_OUTPUT_DIR}.partial)
# What the signed files in KX_SIGN_OUTPUT_DIR were made of, written beside them.
set(record ${KX_SIGN_OUTPUT_DIR}.inputs)
file(REMOVE_RECURSE ${staging})

# Appends to the list named one item: the text pieces after it, joined. Each piece is taken
# whole, by its ARGV<n>: ${ARGN} would split one at a "; ", and list(APPEND) would make each
# piece an item of its own.
function(kx_append_text list)
    set(text "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
        string(APPEND text "${ARGV${index}}")
    endforeach()
    list(APPEND ${list} "${text}")
    set(${list} "${${list}}" PARENT_SCOPE)
endfunction()

# A refusal leaves no signed file behind, not even an older one, so that no package step takes
# files signed with a certificate that no longer passes.
function(kx_sign_fail)
    file(REMOVE_RECURSE ${staging} ${KX_SIGN_OUTPUT_DIR} ${record})
    set(text "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE ${last})
        string(APPEND text "${ARGV${index}}")
    endforeach()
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

# The keys a certificate may have, by openssl's name of the algorithm: the name in messages,
# the fewest bits refused below, and the fewest bits without a warning (3072 for RSA is the
# CA/Browser Forum's minimum for code signing; 256 bits for EC is P-256). Any other kind of key
# (DSA, Ed25519) is refused: Windows verifies Authenticode with RSA and ECDSA.
set(kx_key_rules "rsaEncryption|RSA|2048|3072" "id-ecPublicKey|EC|256|256")
# The digests with known collisions, by the text of openssl's algorithm names: a certificate
# signed with one of them can be forged.
set(kx_broken_digests "md2|MD2" "md4|MD4" "md5|MD5" "sha1|SHA-1")

# Judges each certificate of a PEM file as a certificate of the signature's chain (its key and
# the digest of its own signature), and appends what is wrong to the caller's problems and
# what is weak to its warnings. who names the certificates in the messages, with <subject> in
# place of each one's subject.
function(kx_judge_chain pem who)
    file(READ ${pem} content)
    string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" blocks
           "${content}")
    set(one ${staging}/one-certificate.pem)
    foreach(block ${blocks})
        file(WRITE ${one} "${block}\n")
        execute_process(COMMAND ${KX_OPENSSL} x509 -in ${one} -noout -text
                        RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE complaint)
        string(REGEX MATCH "Subject: ([^\n]*)" ignored "${text}")
        string(REPLACE "<subject>" "${CMAKE_MATCH_1}" name "${who}")
        if(NOT status EQUAL 0)
            kx_first_line("${complaint}" complaint)
            kx_append_text(problems "openssl cannot read a certificate of ${pem}: ${complaint}")
            continue()
        endif()
        string(REGEX MATCH "Signature Algorithm: ([^\n]*)(\n *Hash Algorithm: ([^\n]*))?"
               ignored "${text}")
        set(algorithm "${CMAKE_MATCH_1}")
        string(TOLOWER "${CMAKE_MATCH_1} ${CMAKE_MATCH_3}" digests)
        foreach(rule ${kx_broken_digests})
            string(REPLACE "|" ";" rule "${rule}")
            list(GET rule 0 digest)
            list(GET rule 1 digest_name)
            if(digests MATCHES "(^|[^a-z0-9])${digest}([^0-9]|$)")
                kx_append_text(problems "${name} is signed with ${digest_name} (${algorithm}), a "
                                        "digest with known collisions")
            endif()
        endforeach()
        string(REGEX MATCH "Public Key Algorithm: ([^\n]*)" ignored "${text}")
        set(key_algorithm "${CMAKE_MATCH_1}")
        string(REGEX MATCH "Public-Key: \\(([0-9]+) bit\\)" ignored "${text}")
        set(bits "${CMAKE_MATCH_1}")
        string(REGEX MATCH "ASN1 OID: ([^\n]*)" ignored "${text}")
        set(curve "")
        if(CMAKE_MATCH_1)
            set(curve " (${CMAKE_MATCH_1})")
        endif()
        set(known FALSE)
        foreach(rule ${kx_key_rules})
            string(REPLACE "|" ";" rule "${rule}")
            list(GET rule 0 rule_algorithm)
            list(GET rule 1 kind)
            list(GET rule 2 fewest)
            list(GET rule 3 strong)
            if(NOT key_algorithm STREQUAL rule_algorithm)
                continue()
            endif()
            set(known TRUE)
            if(bits STREQUAL "" OR bits LESS fewest)
                kx_append_text(problems "${name} has an ${kind} key of ${bits} bits${curve}, and "
                                        "signing needs at least ${fewest}")
            elseif(bits LESS strong)
                kx_append_text(warnings "${name} has an ${kind} key of ${bits} bits: the "
                                        "CA/Browser Forum asks for at least ${strong} for "
                                        "code signing")
            endif()
        endforeach()
        if(NOT known)
            kx_append_text(problems "${name} has a key of the kind ${key_algorithm}, and signing "
                                    "takes RSA or EC keys only")
        endif()
    endforeach()
    file(REMOVE ${one})
    set(problems "${problems}" PARENT_SCOPE)
    set(warnings "${warnings}" PARENT_SCOPE)
endfunction()

set(required KX_SIGN_PKCS12 KX_SIGN_PASSWORD_FILE)
if(KX_SIGN_TRUST_ANCHOR)
    list(APPEND required KX_SIGN_TRUST_ANCHOR)
endif()
foreach(file ${required})
    if(NOT EXISTS "${${file}}" OR IS_DIRECTORY "${${file}}")
        kx_sign_fail("${${file}} (${file}) does not exist or is not a file")
    endif()
endforeach()

# The certificates of the PKCS#12 file, which also proves that the file reads with the password:
# the signing one, and all it carries, the signing one and its chain.
file(MAKE_DIRECTORY ${staging})
set(signer ${staging}/signer.pem)
set(chain ${staging}/certificates.pem)
execute_process(COMMAND ${KX_OPENSSL} pkcs12 -in ${KX_SIGN_PKCS12}
                        -passin file:${KX_SIGN_PASSWORD_FILE} -nokeys -clcerts -out ${signer}
                RESULT_VARIABLE status ERROR_VARIABLE complaint)
if(status EQUAL 0)
    execute_process(COMMAND ${KX_OPENSSL} x509 -in ${signer} -noout -subject -dates
                            -dateopt iso_8601 -text
                    RESULT_VARIABLE status OUTPUT_VARIABLE certificate ERROR_VARIABLE complaint)
endif()
if(NOT status EQUAL 0 OR NOT certificate MATCHES "subject=")
    kx_first_line("${complaint}" complaint)
    kx_sign_fail("cannot read ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12) with the password in "
                 "${KX_SIGN_PASSWORD_FILE}: the file is unreadable, not a PKCS#12 file, or the "
                 "password is wrong (openssl: ${complaint})")
endif()
execute_process(COMMAND ${KX_OPENSSL} pkcs12 -in ${KX_SIGN_PKCS12}
                        -passin file:${KX_SIGN_PASSWORD_FILE} -nokeys -out ${chain}
                RESULT_VARIABLE status ERROR_VARIABLE complaint)
if(NOT status EQUAL 0)
    kx_first_line("${complaint}" complaint)
    kx_sign_fail("cannot read the certificates of ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12): "
                 "${complaint}")
endif()
string(REGEX MATCH "subject=[^\n]*" subject "${certificate}")
string(REGEX MATCH "notBefore=([^\n]*)" ignored "${certificate}")
set(not_before "${CMAKE_MATCH_1}")
string(REGEX MATCH "notAfter=([^\n]*)" ignored "${certificate}")
set(not_after "${CMAKE_MATCH_1}")
kx_extension("${certificate}" "Key Usage" key_usage)
kx_extension("${certificate}" "Extended Key Usage" extended_key_usage)
kx_extension("${certificate}" "Basic Constraints" basic_constraints)
string(REPLACE ", " ";" extended_key_usages "${extended_key_usage}")

# Valid now, when the step runs, not at the build time: a signature without a timestamp holds
# only while its certificate does, since a verifier checks the certificate against the time it
# verifies (osslsigncode verify does, as Windows does), and a timestamp server stamps the
# current time. The build time is only the signing time the signatures carry; it may lie
# before the certificate was issued (an old commit signed with today's certificate), and
# osslsigncode verify accepts that. The clock is read by date, not string(TIMESTAMP), which
# gives SOURCE_DATE_EPOCH, the build time, wherever that is set, as in CPack's pass.
execute_process(COMMAND date -u "+%Y-%m-%d %H:%M:%SZ" RESULT_VARIABLE status
                OUTPUT_VARIABLE now OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT now MATCHES "^[0-9-]+ [0-9:]+Z$")
    kx_sign_fail("cannot read the clock with date -u, to judge the certificate by")
endif()
set(problems "")
set(warnings "")
if(now STRLESS not_before)
    kx_append_text(problems "it is not valid yet: valid from ${not_before} to ${not_after}, and "
                            "it is ${now}")
elseif(not_after STRLESS now)
    kx_append_text(problems "it has expired: valid from ${not_before} to ${not_after}, and it is "
                            "${now}")
endif()
# A certificate authority's certificate signs certificates: one that also signs code lets a
# stolen release key issue certificates that verifiers would chain to it.
if(basic_constraints MATCHES "CA:TRUE")
    kx_append_text(problems "it is a certificate authority's (CA:TRUE), and code is signed with an "
                            "end entity's certificate (CA:FALSE)")
endif()
# No key usage at all leaves every usage allowed.
if(key_usage AND NOT key_usage MATCHES "Digital Signature")
    kx_append_text(problems "its key usage (${key_usage}) does not allow digital signatures")
endif()
# Code signing must be named: anyExtendedKeyUsage alone is not enough for osslsigncode verify
# ("Unsupported Signer's certificate purpose"), and code-signing certificates that a public CA
# issues always name it.
if(extended_key_usage STREQUAL "")
    kx_append_text(problems "it names no extended key usage, and code signing needs Code Signing")
elseif(NOT "Code Signing" IN_LIST extended_key_usages)
    set(why "")
    if("Any Extended Key Usage" IN_LIST extended_key_usages)
        set(why ", and osslsigncode verify refuses a signature that has Any Extended Key Usage "
                "alone")
    endif()
    kx_append_text(problems "its extended key usage (${extended_key_usage}) does not include Code "
                            "Signing${why}")
endif()
# The key and the signature of every certificate the signatures rest on: the signing one, the
# chain that osslsigncode puts into each signature, and the root they must lead to.
kx_judge_chain(${signer} "it")
file(READ ${signer} signing_block)
string(REGEX MATCH "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" signing_block
       "${signing_block}")
file(READ ${chain} chain_blocks)
string(REPLACE "${signing_block}" "" chain_blocks "${chain_blocks}")
file(WRITE ${staging}/issuers.pem "${chain_blocks}")
kx_judge_chain(${staging}/issuers.pem "the certificate of <subject> in its chain")
if(KX_SIGN_TRUST_ANCHOR)
    kx_judge_chain(${KX_SIGN_TRUST_ANCHOR}
                   "its trust anchor <subject> (KX_SIGN_TRUST_ANCHOR ${KX_SIGN_TRUST_ANCHOR})")
endif()
if(problems)
    list(JOIN problems "; " problems)
    kx_sign_fail("the certificate in ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12, ${subject}) cannot sign "
                 "code: ${problems}")
endif()
foreach(warning ${warnings})
    message("Signing the package: the certificate in ${KX_SIGN_PKCS12} (${subject}): "
            "${warning}")
endforeach()

# The verification's roots: the trust anchor given, or else the certificates of the PKCS#12
# file, which shows the signatures consistent with their own chain, and no more.
if(KX_SIGN_TRUST_ANCHOR)
    set(roots ${KX_SIGN_TRUST_ANCHOR})
    set(against "against its trust anchor ${KX_SIGN_TRUST_ANCHOR} (KX_SIGN_TRUST_ANCHOR)")
else()
    set(roots ${chain})
    set(against "against the certificates of its PKCS#12 file only")
endif()
# Said on every pass, as the check it qualifies is made or relied on in every pass.
function(kx_own_chain_note)
    if(NOT KX_SIGN_TRUST_ANCHOR)
        message("Signing the package: no trust anchor (KX_SIGN_TRUST_ANCHOR) was given, so the "
                "signatures were checked against the certificates of ${KX_SIGN_PKCS12} only, "
                "their own chain: that shows them consistent with it, not that it leads to a "
                "root a user trusts")
    endif()
endfunction()

# Signed already from these very inputs: the certificate has just passed again, so the
# signatures stand, and signing again would only repeat them.
string(REPLACE "|" ";" names "${KX_SIGN_FILES}")
list(TRANSFORM names PREPEND ${KX_SIGN_INPUT_DIR}/ OUTPUT_VARIABLE inputs)
set(made_of "")
foreach(file ${CMAKE_CURRENT_LIST_FILE} ${KX_SIGN_SETTINGS} ${KX_SIGN_PKCS12}
             ${KX_SIGN_TRUST_ANCHOR} ${inputs})
    file(SHA256 ${file} hash)
    string(APPEND made_of "${hash}  ${file}\n")
endforeach()
list(JOIN names ", " listed)
if(IS_DIRECTORY ${KX_SIGN_OUTPUT_DIR} AND EXISTS ${record})
    file(READ ${record} recorded)
    if(recorded STREQUAL made_of)
        file(REMOVE_RECURSE ${staging})
        message(STATUS "Signed and verified already ${against}: ${listed}")
        kx_own_chain_note()
        return()
    endif()
endif()
file(REMOVE_RECURSE ${KX_SIGN_OUTPUT_DIR} ${record})

# Without a timestamp server the signing time is the build's own, so that the same key signs
# the same binary into the same bytes.
if(KX_SIGN_TIMESTAMP_URL)
    set(time_options -ts ${KX_SIGN_TIMESTAMP_URL})
else()
    set(time_options -time ${KX_SIGN_TIME})
endif()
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

# Each signed file as a user's verifier sees it, now: made by this certificate, with SHA-256,
# whatever the signer did with the -h it was given. The revocation lists that a certificate
# names are not fetched, so that the build needs no network but the timestamp server it is
# given: osslsigncode 2.6 and later fetch them unless told not to, 2.5 (Debian 12's) fetches
# none and has no such option.
execute_process(COMMAND ${KX_OSSLSIGNCODE} verify --help OUTPUT_VARIABLE help ERROR_VARIABLE help)
set(offline "")
if(help MATCHES "-ignore-crl")
    set(offline -ignore-crl)
endif()
# osslsigncode's complaint, the most telling line first: the chain's own error ("Error: unable
# to get local issuer certificate"), or OpenSSL's words for it, then a digest that does not
# match, then any failure.
set(kx_verify_complaints "Error: [^\n]*" "Verify error: ?[^\n]*" "[^\n]*MISMATCH[^\n]*"
                         "[^\n]*[Ee]rror[^\n]*" "[^\n]*[Ff]ailed[^\n]*")
foreach(name ${names})
    execute_process(COMMAND ${KX_OSSLSIGNCODE} verify -CAfile ${roots} ${offline}
                            -in ${staging}/${name}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE complaint)
    string(REGEX MATCHALL "Message digest algorithm *: [^\n]*" digests "${output}")
    list(TRANSFORM digests REPLACE "Message digest algorithm *: *" "")
    list(TRANSFORM digests STRIP)
    list(REMOVE_DUPLICATES digests)
    if(NOT status EQUAL 0)
        set(problem "osslsigncode verify failed with status ${status}")
        foreach(pattern ${kx_verify_complaints})
            string(REGEX MATCH "${pattern}" found "${output}\n${complaint}")
            if(found)
                string(STRIP "${found}" problem)
                break()
            endif()
        endforeach()
    elseif(NOT digests STREQUAL "SHA256")
        list(JOIN digests ", " digests)
        set(problem "its digest is ${digests}, not SHA256")
    else()
        continue()
    endif()
    kx_sign_fail("${name}, signed with ${KX_SIGN_PKCS12} (KX_SIGN_PKCS12), does not verify "
                 "with osslsigncode ${against}: ${problem}")
endforeach()
file(REMOVE ${signer} ${chain} ${staging}/issuers.pem)
file(RENAME ${staging} ${KX_SIGN_OUTPUT_DIR})
file(WRITE ${record} "${made_of}")
message(STATUS "Signed and verified ${listed} with the certificate of ${subject}, ${against}")
kx_own_chain_note()
if(NOT KX_SIGN_TIMESTAMP_URL)
    message("Signing the package: without a timestamp server (KX_SIGN_TIMESTAMP_URL) the "
            "signatures lapse with the certificate, on ${not_after}")
endif()
