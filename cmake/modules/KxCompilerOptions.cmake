# Warnings for the project's own targets (not for third-party code built alongside).
function(kx_target_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KX_WARNINGS_AS_ERRORS}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
            -Wcast-align -Wnull-dereference -Wformat=2
            $<$<BOOL:${KX_WARNINGS_AS_ERRORS}>:-Werror>)
    endif()
endfunction()

# TN_GetValue is extern "C" and lets exceptions pass to the host (its logger's, an allocation
# failure): /EHs without the c that CMake's default /EHsc adds, which would let the compiler
# assume that C functions never throw. The same for every module, since each of them either
# throws through the provider or catches what comes out of it.
if(MSVC)
    string(REPLACE "/EHsc" "/EHs" CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS}")
    # Every module's own compile command, in compile_commands.json, where a test checks the
    # rule on each of them (the Makefile and Ninja generators write it).
    set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
endif()

if(KX_SANITIZE AND NOT WIN32)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: coverage instrumentation for all code the fuzzer reaches; only the fuzzer
# itself links libFuzzer's main (fuzz/).
if(KX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
