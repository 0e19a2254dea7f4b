# The Python 3 of a Windows tree, found once for the whole tree: the package README step reads
# the provider's imports with it (cmake/scripts/pe_imports.py, which needs no module), and the
# Python tests run on it.
#
# The tests of the MinGW package and the hardening test of each tree built here read binaries
# with pefile (Debian's python3-pefile), and the kxquery tests validate its JSON with
# jsonschema (python3-jsonschema): there the interpreter is the first python3 on the path that
# imports both, whatever other interpreters come before it.
if(KX_PACKAGE_FLAVOUR STREQUAL KX_PACKAGE_FLAVOUR_MINGW OR CMAKE_CROSSCOMPILING)
    function(kx_python_has_test_modules result candidate)
        execute_process(COMMAND ${candidate} -c "import pefile, jsonschema"
                        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        if(NOT status EQUAL 0)
            set(${result} FALSE PARENT_SCOPE)
        endif()
    endfunction()
    find_program(Python3_EXECUTABLE NAMES python3 VALIDATOR kx_python_has_test_modules
                 DOC "Python 3 with pefile and jsonschema, for the tests")
    if(NOT Python3_EXECUTABLE)
        message(FATAL_ERROR "no python3 on the path imports pefile and jsonschema: "
                            "install python3-pefile and python3-jsonschema")
    endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
