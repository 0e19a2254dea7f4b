# Install step: writes SHA256SUMS over the package's files (KX_PACKAGE_FILES, relative to the
# install root), in the form `sha256sum -c` reads.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(lines)
list(SORT KX_PACKAGE_FILES)
foreach(file ${KX_PACKAGE_FILES})
    string(REGEX REPLACE "^\\./" "" file "${file}")
    file(SHA256 "${root}/${file}" hash)
    string(APPEND lines "${hash}  ${file}\n")
endforeach()
file(WRITE "${root}/SHA256SUMS" "${lines}")
# The permissions of the other files, whatever the umask: the zip file keeps them.
file(CHMOD "${root}/SHA256SUMS" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Checksums: ${root}/SHA256SUMS")
