# The build's reader of a PE image's imports (pe_imports.py), for the CMake code that needs
# them: the package README step.

get_filename_component(KX_PE_IMPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/pe_imports.py ABSOLUTE)

# What the reader prints for image: each DLL on a line of its own, with the names imported from
# it below it, indented by four spaces. It runs on the tree's Python 3 (Python3_EXECUTABLE), or
# on the first one found where a script run by hand is given none. An image the reader refuses
# stops with its message.
function(kx_pe_import_listing image out)
    if(NOT Python3_EXECUTABLE)
        find_package(Python3 REQUIRED QUIET COMPONENTS Interpreter)
    endif()
    execute_process(COMMAND ${Python3_EXECUTABLE} ${KX_PE_IMPORTS_SCRIPT} ${image}
                    OUTPUT_VARIABLE listing ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        string(STRIP "${error}" error)
        message(FATAL_ERROR "${error}")
    endif()
    set(${out} "${listing}" PARENT_SCOPE)
endfunction()
