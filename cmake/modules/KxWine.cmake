# A cross build runs its Windows programs under Wine with a prefix inside the build tree. CTest
# starts one wine server for the whole run (fixture "wine") and stops it at the end. On Windows
# itself the programs run as they are.

# Marks tests that run Windows programs. A program that hangs, or one that starts Wine's crash
# debugger where the prefix has not turned it off, would wait for good: the time limit turns
# that into a failure instead of a run that never ends. The longest of these tests takes well
# under a minute. The harness's self-test (tests/dll/harness) checks every such test for it.
set(KX_WINE_TEST_TIMEOUT 300)
function(kx_wine_tests)
    if(CMAKE_CROSSCOMPILING)
        # Appended, so that the fixtures a test already requires are kept.
        set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED wine)
        set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${KX_WINE_TEST_TIMEOUT})
    endif()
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
