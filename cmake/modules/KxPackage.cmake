# Release packages. `cmake --build <tree> --target package` writes <name>.zip, what a user
# copies, and beside it <name>-symbols.zip, the debug information of every binary in it.
# The install rules are the same for a MinGW build and a Visual Studio build on Windows;
# the MinGW-only parts (its runtime DLLs, the debug information split off by objcopy) stand
# under if(MINGW). Each build's README.txt and licence notices say which host it is for and
# where its libraries came from (KxPackageReadme.cmake, KxLicenseNotices.cmake).
#
# The MSVC-ABI tree built on Linux (KX_MSVC_WINE) makes the Visual Studio package by the same
# rules, so that they run and are tested here. Its binaries run on the test runtime of
# msvc-wine-runtime/ and Wine's own msvcp140, vcruntime140 and ucrtbase, not on Microsoft's:
# it is a rehearsal of that package, never a release, and its file name and README say so.

include(KxPackageReadme)
if(MINGW)
    set(KX_PACKAGE_FLAVOUR ${KX_PACKAGE_FLAVOUR_MINGW})
elseif(MSVC AND (CMAKE_HOST_WIN32 OR KX_MSVC_WINE))
    set(KX_PACKAGE_FLAVOUR ${KX_PACKAGE_FLAVOUR_VISUAL_STUDIO})
else()
    return()
endif()
set(KX_PACKAGE_REHEARSAL OFF)
if(KX_MSVC_WINE)
    set(KX_PACKAGE_REHEARSAL ON)
endif()
include(KxSigning)
kx_built_package_file_name(${KX_PACKAGE_FLAVOUR} KX_PACKAGE_FILE_NAME)
set(KX_SYMBOLS_FILE_NAME ${KX_PACKAGE_FILE_NAME}-symbols)
# What the package step makes before CPack runs, and what it reads.
set(KX_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package-stage)
# The facts of the package's documents, the bill of materials and the checksums (KxSbom.cmake).
set(KX_SBOM_FACTS ${KX_PACKAGE_STAGE}/package-documents.txt)
# The files of the stage that name the built files are written for the packaged configuration
# alone: a generator of several configurations (Visual Studio's) would otherwise write each
# with the files of every configuration, which CMake refuses.
get_property(kx_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(KX_PACKAGE_CONFIG_CONDITION "$<OR:$<NOT:$<BOOL:${kx_multi_config}>>,$<CONFIG:Release>>")

if(MINGW)
    # Release binaries keep their debug information in the build tree; the package gets
    # stripped copies and the symbols package the information split off.
    add_compile_options(-g)
else()
    # The symbols package holds each binary's .pdb file. /DEBUG alone would turn off the
    # linker's removal of unused and identical code, which a Release build keeps.
    set(CMAKE_MSVC_DEBUG_INFORMATION_FORMAT Embedded)
    add_link_options(/DEBUG /OPT:REF /OPT:ICF)
endif()

# The rules need every target, so they are made once the whole tree is read.
cmake_language(DEFER CALL include KxPackageRules)
