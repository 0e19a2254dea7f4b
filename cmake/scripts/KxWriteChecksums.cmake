# Install step: hashes each of the package's files (KX_PACKAGE_FILES, relative to the install
# root) once, writes the bill of materials over them (KxWriteSbom.cmake), then SHA256SUMS over
# them and the bill of materials, in the form `sha256sum -c` reads.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
include(${CMAKE_CURRENT_LIST_DIR}/KxWriteSbom.cmake)

# Appends to the lists named <paths_list> and <hashes_list> each file's path, without the "./"
# that the install rules give the files of the top folder, and its SHA-256.
function(kx_package_file_hashes files paths_list hashes_list)
    set(paths ${${paths_list}})
    set(hashes ${${hashes_list}})
    foreach(file ${files})
        string(REGEX REPLACE "^\\./" "" file "${file}")
        file(SHA256 "${root}/${file}" hash)
        list(APPEND paths "${file}")
        list(APPEND hashes ${hash})
    endforeach()
    set(${paths_list} "${paths}" PARENT_SCOPE)
    set(${hashes_list} "${hashes}" PARENT_SCOPE)
endfunction()

# Both files list the others sorted by the names the install rules give them, so that they are
# the same from one build to the next.
set(names ${KX_PACKAGE_FILES})
list(SORT names)
set(paths)
set(hashes)
kx_package_file_hashes("${names}" paths hashes)
kx_write_sbom("${root}" "${paths}" "${hashes}")
kx_package_file_hashes(${KX_SBOM_FILE} paths hashes)
list(APPEND names ./${KX_SBOM_FILE})
list(SORT names)
set(lines)
foreach(name ${names})
    string(REGEX REPLACE "^\\./" "" path "${name}")
    list(FIND paths "${path}" index)
    list(GET hashes ${index} hash)
    string(APPEND lines "${hash}  ${path}\n")
endforeach()
file(WRITE "${root}/SHA256SUMS" "${lines}")
# The permissions of the other files, whatever the umask: the zip file keeps them.
file(CHMOD "${root}/SHA256SUMS" "${root}/${KX_SBOM_FILE}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Checksums: ${root}/SHA256SUMS")
