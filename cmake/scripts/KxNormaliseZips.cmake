# CPack's post-build script (CPACK_POST_BUILD_SCRIPTS): gives the entries of every zip file just
# made the owner 0, whoever packaged them (zip_owner.py says why), so that the same commit gives
# the same zip files for any builder. SHA256SUMS and the files inside do not change.
foreach(package ${CPACK_PACKAGE_FILES})
    execute_process(COMMAND ${CPACK_KX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_owner.py ${package}
                    RESULT_VARIABLE result)
    # CPack reports an error here and goes on; a zip file that is not there makes it fail.
    if(NOT result EQUAL 0)
        file(REMOVE ${package})
        message(FATAL_ERROR "The owner of the entries of ${package} cannot be set to 0: the zip "
                            "file is removed")
    endif()
endforeach()
