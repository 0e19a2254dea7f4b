# A cross build runs its Windows programs under Wine with a prefix inside the build tree. CTest
# starts one wine server for the whole run (fixture "wine") and stops it at the end. On Windows
# itself the programs run as they are.

# Marks tests that run Windows programs. A program that hangs, or one that starts Wine's crash
# debugger where the prefix has not turned it off, would wait for good: a time limit turns that
# into a failure instead of a run that never ends. A test that declared a limit of its own
# before this call keeps it: the tests that configure and build a tree of their own need far
# longer than a program run on a small machine, and the harness must not cut them short. The
# others get the harness's limit. The harness's self-test (tests/dll/harness) holds both.
set(KX_WINE_TEST_TIMEOUT 300)
function(kx_wine_tests)
    if(NOT CMAKE_CROSSCOMPILING)
        return()
    endif()
    # Appended, so that the fixtures a test already requires are kept.
    set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED wine)
    foreach(test IN LISTS ARGN)
        get_test_property(${test} TIMEOUT own_limit)
        if(NOT own_limit)
            set_tests_properties(${test} PROPERTIES TIMEOUT ${KX_WINE_TEST_TIMEOUT})
        endif()
    endforeach()
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
    return()
endif()

set(KX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KX_WINE_SESSION ${CMAKE_BINARY_DIR}/wine-session.sh)
set(KX_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run.sh)
foreach(script wine-run wine-session)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/../templates/${script}.sh.in ${CMAKE_BINARY_DIR}/${script}.sh @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${KX_WINE_RUN})

add_test(NAME wine_session_start COMMAND ${KX_WINE_SESSION} start)
add_test(NAME wine_session_stop COMMAND ${KX_WINE_SESSION} stop)
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)
