# Release packages. `cmake --build <tree> --target package` writes <name>.zip, what a user
# copies, and beside it <name>-symbols.zip, the debug information of every binary in it.
# The install rules are the same for a MinGW build and a Visual Studio build on Windows;
# the MinGW-only parts (its runtime DLLs, the debug information split off by objcopy) stand
# under if(MINGW). Each build's README.txt and licence notices say which host it is for and
# where its libraries came from (KxPackageReadme.cmake, KxLicenseNotices.cmake). The MSVC-ABI
# tree built on Linux runs on a test runtime and is never packaged.

include(KxPackageReadme)
if(MINGW)
    set(KX_PACKAGE_FLAVOUR ${KX_PACKAGE_FLAVOUR_MINGW})
elseif(MSVC AND CMAKE_HOST_WIN32)
    set(KX_PACKAGE_FLAVOUR ${KX_PACKAGE_FLAVOUR_VISUAL_STUDIO})
else()
    return()
endif()
include(KxSigning)
kx_package_file_name(${KX_PACKAGE_FLAVOUR} KX_PACKAGE_FILE_NAME)
set(KX_SYMBOLS_FILE_NAME ${KX_PACKAGE_FILE_NAME}-symbols)
# What the package step makes before CPack runs, and what it reads.
set(KX_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package-stage)
# The facts of the package's documents, the bill of materials and the checksums (KxSbom.cmake).
set(KX_SBOM_FACTS ${KX_PACKAGE_STAGE}/package-documents.txt)

if(MINGW)
    # Release binaries keep their debug information in the build tree; the package gets
    # stripped copies and the symbols package the information split off.
    add_compile_options(-g)
endif()

# The rules need every target, so they are made once the whole tree is read.
cmake_language(DEFER CALL include KxPackageRules)
