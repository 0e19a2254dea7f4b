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
message(STATUS "Checksums: ${root}/SHA256SUMS")
