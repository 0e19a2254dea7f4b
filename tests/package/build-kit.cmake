# Test step: gives the integrator's kit (kit/) the package's include/ folder alone, from the
# zip, and builds it in the tree.
#   cmake -DKX_KIT_DIR=<folder> -DKX_BUILD_DIR=<tree> -DKX_PACKAGE=<zip> -P build-kit.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${KX_KIT_DIR}/include ${KX_KIT_DIR}/unpacked)
file(ARCHIVE_EXTRACT INPUT ${KX_PACKAGE} DESTINATION ${KX_KIT_DIR}/unpacked PATTERNS include)
if(NOT IS_DIRECTORY ${KX_KIT_DIR}/unpacked/include)
    message(FATAL_ERROR "${KX_PACKAGE} holds no include folder")
endif()
file(RENAME ${KX_KIT_DIR}/unpacked/include ${KX_KIT_DIR}/include)
file(REMOVE_RECURSE ${KX_KIT_DIR}/unpacked)
# The zip's entries carry the build's fixed time, older than the kit's objects of an earlier
# run: without a new time, the kit would stay built against the headers it first had.
file(GLOB headers ${KX_KIT_DIR}/include/*)
file(TOUCH ${headers})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${KX_BUILD_DIR} --target kx_kit_host
                        kx_kit_services kx_kit_discovery
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the kit did not build from ${KX_KIT_DIR}/include alone")
endif()
