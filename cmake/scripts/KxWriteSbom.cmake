# Install step: the package's bill of materials, sbom.cdx.json, in CycloneDX 1.6 JSON. It lists
# the third-party components that configuring described (KxSbom.cmake: KX_SBOM_COMPONENTS), every
# other file of the package with the SHA-256 that SHA256SUMS gives it, and what each binary
# links: the files beside it and the DLLs from outside the package that it imports, read from
# its import table, and the libraries compiled into it. Nothing in it depends on when or where
# it is made but the build time, and its serial number is derived from the rest.

# The install step runs this under the policies of no project: its functions take the
# project's (IN_LIST among them).
cmake_policy(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/KxPeImportListing.cmake)

# The DLLs the image imports: the unindented lines of the reader's listing. It runs on the
# tree's Python 3, which the install step is given.
function(kx_sbom_imported_dlls image out)
    kx_pe_import_listing(${image} listing)
    string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*" lines "${listing}")
    list(TRANSFORM lines STRIP)
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(KX_SBOM_FILE sbom.cdx.json)
# The namespace of the serial numbers, each a name-based UUID of the document's SHA-256.
set(KX_SBOM_SERIAL_NAMESPACE 6b1c8d44-3f0e-4d7a-9a57-2d0d5f8e9c31)

# Appends a JSON value to the array at the given members of a JSON text.
macro(kx_json_append json value)
    string(JSON kx_count LENGTH "${${json}}" ${ARGN})
    string(JSON ${json} SET "${${json}}" ${ARGN} ${kx_count} "${value}")
endmacro()

# The bill of materials of the files at <files> under <root>, whose SHA-256 are <hashes>.
function(kx_write_sbom root files hashes)
    # What each binary built here has linked in, by its place in the package.
    foreach(built ${KX_SBOM_BUILT})
        string(REPLACE "|" ";" built "${built}")
        list(GET built 0 path)
        list(GET built 1 image)
        list(LENGTH built fields)
        set(refs)
        if(fields GREATER 2)
            list(GET built 2 refs)
            string(REPLACE "," ";" refs "${refs}")
        endif()
        # libssp, linked statically, defines a function of its own in the image; the failure
        # handler alone is no sign of it, as a module may guard its stack itself.
        if(KX_SBOM_NM)
            execute_process(COMMAND ${KX_SBOM_NM} --defined-only ${image}
                            OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR "${KX_SBOM_NM} cannot read the symbols of ${image}")
            endif()
            if(symbols MATCHES "[\n ]_*__stack_chk_fail_local\n")
                list(APPEND refs libssp)
            endif()
        endif()
        string(REGEX REPLACE "^\\./" "" path "${path}")
        set(linked_${path} "${refs}")
    endforeach()

    # Each binary's entry of the dependency graph, and a component for each DLL it imports from
    # outside the package.
    set(dependencies)
    set(external)
    set(external_refs)
    set(dependents)
    set(binaries)
    string(TOLOWER "${files}" lower_files)
    foreach(file ${files})
        if(NOT file MATCHES "\\.(dll|exe)$")
            continue()
        endif()
        get_filename_component(folder "${file}" DIRECTORY)
        set(prefix "")
        if(folder)
            set(prefix "${folder}/")
        endif()
        kx_sbom_imported_dlls(${root}/${file} dlls)
        set(depends ${linked_${file}})
        foreach(dll ${dlls})
            # The loader takes a DLL beside the binary first; a name compares without case.
            string(TOLOWER "${prefix}${dll}" lower_path)
            list(FIND lower_files "${lower_path}" beside)
            if(beside GREATER_EQUAL 0)
                list(GET files ${beside} beside)
                list(APPEND depends "file:${beside}")
            else()
                string(TOLOWER "import:${dll}" ref)
                list(APPEND depends ${ref})
                if(NOT ref IN_LIST external_refs)
                    list(APPEND external_refs ${ref})
                    list(APPEND external "{\"type\": \"library\", \"bom-ref\": \"${ref}\", \"name\": \"${dll}\", \"description\": \"imported from outside the package: Windows or the host provides it\"}")
                endif()
            endif()
        endforeach()
        if(DEFINED linked_${file})
            list(APPEND binaries "file:${file}")
        endif()
        list(REMOVE_DUPLICATES depends)
        list(APPEND dependents ${depends})
        set(entry "{\"ref\": \"file:${file}\", \"dependsOn\": []}")
        foreach(ref ${depends})
            kx_json_append(entry "\"${ref}\"" dependsOn)
        endforeach()
        list(APPEND dependencies "${entry}")
    endforeach()

    set(bom "{\"bomFormat\": \"CycloneDX\", \"specVersion\": \"1.6\", \"version\": 1}")
    set(ENV{SOURCE_DATE_EPOCH} ${KX_SBOM_BUILD_TIME})
    string(TIMESTAMP time "%Y-%m-%dT%H:%M:%SZ" UTC)
    string(JSON bom SET "${bom}" metadata "{\"timestamp\": \"${time}\", \"lifecycles\": [{\"phase\": \"build\"}], \"component\": {\"type\": \"application\", \"bom-ref\": \"package\", \"name\": \"${KX_SBOM_NAME}\", \"version\": \"${KX_SBOM_VERSION}\"}}")

    # The third-party components, each left out where nothing in this package comes from it
    # (libssp, in a build that does not link it).
    string(JSON bom SET "${bom}" components "[]")
    string(JSON count LENGTH "${KX_SBOM_COMPONENTS}")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON component GET "${KX_SBOM_COMPONENTS}" ${index})
        string(JSON ref GET "${component}" bom-ref)
        string(JSON evidence ERROR_VARIABLE no_evidence GET "${component}" evidence)
        if(ref IN_LIST dependents OR NOT no_evidence)
            kx_json_append(bom "${component}" components)
        endif()
    endforeach()
    foreach(component ${external})
        kx_json_append(bom "${component}" components)
    endforeach()
    foreach(file hash IN ZIP_LISTS files hashes)
        kx_json_append(bom "{\"type\": \"file\", \"bom-ref\": \"file:${file}\", \"name\": \"${file}\", \"hashes\": [{\"alg\": \"SHA-256\", \"content\": \"${hash}\"}]}" components)
    endforeach()

    # The package itself depends on the binaries built here; each binary on what it links.
    set(root_entry "{\"ref\": \"package\", \"dependsOn\": []}")
    foreach(ref ${binaries})
        kx_json_append(root_entry "\"${ref}\"" dependsOn)
    endforeach()
    string(JSON bom SET "${bom}" dependencies "[${root_entry}]")
    foreach(entry ${dependencies})
        kx_json_append(bom "${entry}" dependencies)
    endforeach()

    string(SHA256 digest "${bom}")
    string(UUID serial NAMESPACE ${KX_SBOM_SERIAL_NAMESPACE} NAME ${digest} TYPE SHA1)
    string(JSON bom SET "${bom}" serialNumber "\"urn:uuid:${serial}\"")
    file(WRITE "${root}/${KX_SBOM_FILE}" "${bom}\n")
endfunction()
