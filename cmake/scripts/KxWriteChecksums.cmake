# Install step: hashes each of the package's files (KX_PACKAGE_FILES, relative to the install
# root) once, writes the bill of materials over them (KxWriteSbom.cmake), then SHA256SUMS over
# them and the bill of materials, in the form `sha256sum -c` reads.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
include(${CMAKE_CURRENT_LIST_DIR}/KxWriteSbom.cmake)

# `<path>|<SHA-256>` of each file, in the order given, without the "./" that the install rules
# give the files of the top folder.
function(kx_package_file_hashes files out)
    set(hashes)
    foreach(file ${files})
        string(REGEX REPLACE "^\\./" "" file "${file}")
        file(SHA256 "${root}/${file}" hash)
        list(APPEND hashes "${file}|${hash}")
    endforeach()
    set(${out} "${hashes}" PARENT_SCOPE)
endfunction()

# Sorted by the names the install rules give the files, so that the file is the same from one
# build to the next.
set(files ${KX_PACKAGE_FILES} ./${KX_SBOM_FILE})
list(SORT files)
list(REMOVE_ITEM files ./${KX_SBOM_FILE})
kx_package_file_hashes("${files}" hashes)
kx_write_sbom("${root}" "${hashes}")
kx_package_file_hashes(./${KX_SBOM_FILE} sbom_hash)
list(APPEND files ./${KX_SBOM_FILE})
list(SORT files)
list(APPEND hashes ${sbom_hash})
set(lines)
foreach(file ${files})
    string(REGEX REPLACE "^\\./" "" file "${file}")
    foreach(entry ${hashes})
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 path)
        if(path STREQUAL file)
            list(GET entry 1 hash)
            string(APPEND lines "${hash}  ${file}\n")
        endif()
    endforeach()
endforeach()
file(WRITE "${root}/SHA256SUMS" "${lines}")
# The permissions of the other files, whatever the umask: the zip file keeps them.
file(CHMOD "${root}/SHA256SUMS" "${root}/${KX_SBOM_FILE}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Checksums: ${root}/SHA256SUMS")
