# Third-party libraries under the names the project links: kx::boost, kx::cli11, kx::json and
# GoogleTest's GTest::gtest_main. With KX_PACKAGE_CONFIGS they come from the packages' own
# CMake config files: vcpkg's in the Visual Studio preset, and in the MSVC-ABI tree those of
# the same versions built into its own prefix (KxVcpkgBaseline.cmake). Everywhere else from
# Debian's packages.
option(KX_PACKAGE_CONFIGS
       "Third-party libraries from their CMake config files (vcpkg's, or the MSVC-ABI tree's own prefix)"
       OFF)

# The cross compilers must never see /usr/include itself (glibc's headers would shadow MinGW's
# and Wine's), so a header-only library of Debian's is reached through a folder that holds only
# a link to its own subfolder. Sets `folder` to that folder.
function(kx_debian_header_folder name subfolder probe package folder)
    if(NOT EXISTS /usr/include/${subfolder}/${probe})
        message(FATAL_ERROR "/usr/include/${subfolder}/${probe} not found: install ${package}")
    endif()
    set(links ${CMAKE_BINARY_DIR}/header-links/${name})
    file(MAKE_DIRECTORY ${links})
    if(NOT EXISTS ${links}/${subfolder})
        file(CREATE_LINK /usr/include/${subfolder} ${links}/${subfolder} SYMBOLIC)
    endif()
    set(${folder} ${links} PARENT_SCOPE)
endfunction()
if(KX_PACKAGE_CONFIGS)
    if(KX_MSVC_WINE)
        include(KxVcpkgBaseline)
    endif()

    # Says which version each build took, and from where; the unit tests hold the version said
    # (KX_ANNOUNCED_VERSION_<package>) to the headers they compile.
    macro(kx_found_package package)
        find_package(${package} CONFIG REQUIRED)
        message(STATUS "${package} ${${package}_VERSION}: ${${package}_DIR}")
        set_property(GLOBAL PROPERTY KX_ANNOUNCED_VERSION_${package} ${${package}_VERSION})
    endmacro()
    function(kx_packaged_library name package target)
        kx_found_package(${package})
        add_library(kx_${name} INTERFACE)
        target_link_libraries(kx_${name} INTERFACE ${target})
        add_library(kx::${name} ALIAS kx_${name})
    endfunction()

    kx_packaged_library(boost boost_format Boost::format)
    kx_packaged_library(cli11 CLI11 CLI11::CLI11)
    kx_packaged_library(json nlohmann_json nlohmann_json::nlohmann_json)
    kx_found_package(GTest)
else()
    function(kx_header_only_library name subfolder probe package)
        kx_debian_header_folder(${name} ${subfolder} ${probe} ${package} links)
        add_library(kx_${name} INTERFACE)
        target_include_directories(kx_${name} SYSTEM INTERFACE ${links})
        add_library(kx::${name} ALIAS kx_${name})
    endfunction()

    kx_header_only_library(boost boost format.hpp libboost-dev)
    kx_header_only_library(cli11 CLI CLI.hpp libcli11-dev)
    kx_header_only_library(json nlohmann json.hpp nlohmann-json3-dev)

    # GoogleTest from its sources, built by the same compiler and sanitizers as the tests.
    set(KX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    if(NOT EXISTS ${KX_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "${KX_GOOGLETEST_SOURCE} not found: install googletest")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${KX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

if(KX_MSVC_WINE)
    # Wine's msvcp140 has none of the STL's file-system functions. CLI11 compiled for Windows
    # (KxVcpkgBaseline.cmake) reads the wide command line through SHELL32's CommandLineToArgvW.
    target_compile_definitions(kx_cli11 INTERFACE CLI11_HAS_FILESYSTEM=0)
    target_link_libraries(kx_cli11 INTERFACE shell32)
endif()
