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
endif()
# Every module's own compile command, in compile_commands.json (the Makefile and Ninja generators
# write it): a test checks the exception-model rule on each of the MSVC-ABI tree's, and
# clang-tidy reads the native tree's.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The hardening of every Windows image, the shipped ones, the stand-ins and the tests alike;
# docs/integrating.md ("Hardening") lists what each ABI's images then promise, and
# tests/hardening holds every shipped image to that table. Only C and C++: the resource
# compilers take none of these options.
set(kx_c_cxx $<COMPILE_LANGUAGE:C,CXX>)
if(MSVC)
    # Stack cookies and Control Flow Guard in the code; in the image, the load configuration
    # that registers the cookie, the table of safe exception handlers, the CFG tables and the
    # CET shadow-stack mark, besides ASLR and DEP. Visual Studio and clang-cl alike.
    add_compile_options($<${kx_c_cxx}:/GS> $<${kx_c_cxx}:/guard:cf>)
    add_link_options(/guard:cf /SAFESEH /CETCOMPAT /DYNAMICBASE /NXCOMPAT)
elseif(MINGW)
    # GCC and ld have no SafeSEH table, CFG or CET mark. i686 MinGW unwinds with DWARF and
    # no image registers an SEH handler, so each is marked NO_SEH instead. The stack protector's
    # runtime, libssp, is linked into each module that uses it, since libssp-0.dll does not
    # ship; it makes each such module import ADVAPI32 for the guard's random seed.
    # _FORTIFY_SOURCE's checked functions come from libssp too. Its failure handlers do not:
    # every module's calls of them go to common/StackGuardFailure.c, which fails fast.
    add_compile_options($<${kx_c_cxx}:-fstack-protector-strong>)
    add_compile_definitions($<${kx_c_cxx}:_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,--no-seh -Wl,--wrap=__stack_chk_fail -Wl,--wrap=__chk_fail)
    foreach(language C CXX)
        string(APPEND CMAKE_${language}_STANDARD_LIBRARIES " -Wl,-Bstatic -lssp -Wl,-Bdynamic")
    endforeach()
    add_library(kx_stack_guard_failure STATIC ${PROJECT_SOURCE_DIR}/common/StackGuardFailure.c)
    target_include_directories(kx_stack_guard_failure PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(kx_stack_guard_failure PRIVATE -fno-stack-protector)
    kx_target_warnings(kx_stack_guard_failure)
    link_libraries(kx_stack_guard_failure)
endif()

if(KX_SANITIZE AND NOT WIN32)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: coverage instrumentation for all of this system's code that the fuzzer
# reaches, not for the libraries' (fuzz/coverage-ignorelist.txt); only the fuzzer itself links
# libFuzzer's main (fuzz/). The compiler reads the list, but no build tool knows it does: a
# copy named for its content puts the content into every compile command, so a changed list
# reconfigures and rebuilds the tree.
if(KX_FUZZ)
    set(kx_ignorelist_source ${PROJECT_SOURCE_DIR}/fuzz/coverage-ignorelist.txt)
    file(SHA256 ${kx_ignorelist_source} kx_ignorelist_hash)
    string(SUBSTRING ${kx_ignorelist_hash} 0 16 kx_ignorelist_hash)
    set(kx_ignorelist ${CMAKE_BINARY_DIR}/coverage-ignorelist-${kx_ignorelist_hash}.txt)
    configure_file(${kx_ignorelist_source} ${kx_ignorelist} COPYONLY)
    add_compile_options(-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${kx_ignorelist})
endif()
