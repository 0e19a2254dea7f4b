# The build-time PE reader's interface as the tests drive it:
#
#   cmake -P print-pe-imports.cmake <image>
#
# prints each DLL the image imports from, one a line as the table spells it, and below each,
# indented by four spaces, the names imported from it by name. Exits non-zero when the reader
# refuses the image.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/modules/KxPeImports.cmake)

if(NOT CMAKE_ARGC EQUAL 4)
    message(FATAL_ERROR "usage: cmake -P print-pe-imports.cmake <image>")
endif()
set(image ${CMAKE_ARGV3})
kx_pe_imported_dlls(${image} dlls)
set(listing "")
foreach(dll ${dlls})
    string(APPEND listing "${dll}\n")
    kx_pe_imported_names(${image} ${dll} names)
    foreach(name ${names})
        string(APPEND listing "    ${name}\n")
    endforeach()
endforeach()
# message() writes to standard error in a script; the listing goes to standard output.
execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${listing}")
