# Writes a package's README.txt (KxPackageReadme.cmake): from its draft, filling in the names
# the linked provider imports from the host services, as the package rules' build step does:
#   cmake -DKX_README_DRAFT=<draft> -DKX_PROVIDER_DLL=<dll> -DKX_README_OUTPUT=<file> -P ...
# or in one go, so that the README of a build that cannot be made here is still written and
# checked:
#   cmake -DKX_PACKAGE_FLAVOUR=win32-msvc -DKX_README_OUTPUT=<file> -DPROJECT_NAME=<name>
#         -DPROJECT_VERSION=<version> -DKX_SAMPLE_DISCOVERY_FOLDER=<folder>
#         -DKX_PROVIDER_DLL=<dll> [-DKX_LICENSE_TABLE=<rows>] [-DKX_PACKAGE_SIGNED=ON]
#         [-DKX_PACKAGE_REHEARSAL=ON] -P cmake/scripts/KxWritePackageReadme.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../modules/KxPackageReadme.cmake)
if(NOT KX_README_DRAFT)
    set(KX_README_DRAFT ${KX_README_OUTPUT}.draft)
    kx_package_readme_draft(${KX_PACKAGE_FLAVOUR} ${KX_README_DRAFT})
endif()
kx_package_readme_finish(${KX_README_DRAFT} ${KX_PROVIDER_DLL} ${KX_README_OUTPUT})
