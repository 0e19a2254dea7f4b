# Reproducible Windows binaries and packages: two builds of one commit, in any two folders,
# give the same bytes. Three things would differ otherwise: the times that the linker, objcopy
# and the zip writer put in, the absolute folders that __FILE__ and the debug information
# carry, and (clang-cl) the name of an anonymous namespace, hashed from the source's absolute
# path, which reaches the RTTI of a type declared in it (tools/kxquery/main.cpp has none).
#
# KX_SOURCE_DATE_EPOCH, the one time every output carries, in seconds since 1970-01-01 UTC:
# SOURCE_DATE_EPOCH from the environment when it is set and not empty, else the time of the
# commit checked out, else (a source tree without git, such as an unpacked `git archive`
# tarball, which gives every file the commit's time) the modification time of the top-level
# CMakeLists.txt. It is read when the tree is configured.

if(NOT WIN32)
    return()
endif()

# The fixed folder that the source tree stands for in every output, and the build tree beneath
# it wherever that lies: a debugger maps it back to the real folders (docs/kxquery.md).
set(KX_SOURCE_PREFIX /usr/src/kxprovider)
set(KX_BUILD_PREFIX ${KX_SOURCE_PREFIX}/build)

function(kx_source_date_epoch out how)
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
        if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
            message(FATAL_ERROR "SOURCE_DATE_EPOCH is '$ENV{SOURCE_DATE_EPOCH}', which is not a "
                    "number: give the build's time in whole seconds since 1970-01-01 UTC, or "
                    "unset it to take the commit's time")
        endif()
        set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
        set(${how} "SOURCE_DATE_EPOCH" PARENT_SCOPE)
        return()
    endif()
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(status EQUAL 0 AND time MATCHES "^[0-9]+$")
            # A new commit or checkout moves HEAD's log: configure again to take its time.
            if(EXISTS ${git_dir}/logs/HEAD)
                set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
                             CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
            endif()
            set(${out} ${time} PARENT_SCOPE)
            set(${how} "the commit's time" PARENT_SCOPE)
            return()
        endif()
    endif()
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt time "%s" UTC)
    set(${out} ${time} PARENT_SCOPE)
    set(${how} "no git: the time of CMakeLists.txt" PARENT_SCOPE)
endfunction()

kx_source_date_epoch(KX_SOURCE_DATE_EPOCH kx_epoch_source)
message(STATUS "Build time of the binaries and packages: ${KX_SOURCE_DATE_EPOCH} "
               "(${kx_epoch_source})")

# The build tree first: where it lies inside the source tree, its own mapping must win over the
# source tree's (GCC tries the last option given first, clang the longest folder first).
set(kx_prefix_maps ${PROJECT_SOURCE_DIR}=${KX_SOURCE_PREFIX} ${CMAKE_BINARY_DIR}=${KX_BUILD_PREFIX})
foreach(map ${kx_prefix_maps})
    if(MSVC AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(/clang:-ffile-prefix-map=${map})
    elseif(MSVC)
        # Visual Studio's cl: /pathmap: for __FILE__ (not tried: no Visual Studio here).
        add_compile_options(/pathmap:${map})
    else()
        add_compile_options(-ffile-prefix-map=${map})
    endif()
endforeach()

if(MSVC)
    # No time in the objects or the PE header: lld-link and link.exe write a hash of the
    # output instead.
    add_compile_options(/Brepro)
    add_link_options(/Brepro)
    # The binary names its .pdb file by file name alone, not by the build tree's folder.
    add_link_options(/PDBALTPATH:%_PDB%)
else()
    add_link_options(-Wl,--no-insert-timestamp)
endif()

# The same files with the same bytes, time and permissions in the zip files, whatever the
# umask and the time zone of the build machine (the zip format keeps local time).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
