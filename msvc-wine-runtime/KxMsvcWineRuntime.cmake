# The parts of Visual Studio's runtime that the MSVC-ABI build on Linux
# (cmake/toolchains/msvc-i686.cmake) must make itself, all inside the build tree: import
# libraries for Wine's msvcp140, vcruntime140, ucrtbase, KERNEL32 and ntdll, and the static
# start-up code that every EXE and DLL carries (crt/). Every module of the project links them
# through kx_msvc_runtime, which the platform target carries (common/CMakeLists.txt). VERSION's
# and SHELL32's import libraries are made too, for the modules that name them (kxquery reads
# version resources, and its wide command line through CommandLineToArgvW).
set(kx_msvc_dir ${CMAKE_CURRENT_LIST_DIR})
set(kx_import_dir ${CMAKE_BINARY_DIR}/msvc-runtime)

set(kx_import_libs)
foreach(dll msvcp140 vcruntime140 ucrtbase kernel32 ntdll version shell32)
    add_custom_command(
        OUTPUT ${kx_import_dir}/${dll}.lib
        COMMAND bash ${kx_msvc_dir}/make-import-library.sh ${dll} ${kx_import_dir} ${KX_LLVM_BIN}
        DEPENDS ${kx_msvc_dir}/make-import-library.sh
        COMMENT "Import library for Wine's ${dll}.dll")
    list(APPEND kx_import_libs ${kx_import_dir}/${dll}.lib)
endforeach()
add_custom_target(kx_msvc_import_libs DEPENDS ${kx_import_libs})
list(REMOVE_ITEM kx_import_libs ${kx_import_dir}/version.lib ${kx_import_dir}/shell32.lib)

# The start-up code sets up the stack cookie itself, so it is built without /GS.
function(kx_msvc_runtime_library name)
    add_library(${name} STATIC ${ARGN})
    target_compile_options(${name} PRIVATE /GS-)
endfunction()
set(kx_crt ${kx_msvc_dir}/crt)
kx_msvc_runtime_library(kx_msvc_crt_common ${kx_crt}/crt_common.cpp ${kx_crt}/crt_loadcfg.cpp
                        ${kx_crt}/crt_sections.cpp ${kx_crt}/crt_tls.cpp
                        ${kx_crt}/msvcprt_static.cpp)
kx_msvc_runtime_library(kx_msvc_crt_exe ${kx_crt}/crt_exe.cpp)
kx_msvc_runtime_library(kx_msvc_crt_dll ${kx_crt}/crt_dll.cpp ${kx_crt}/dllmain_stub.cpp)

add_library(kx_msvc_runtime INTERFACE)
target_link_libraries(kx_msvc_runtime INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:kx_msvc_crt_exe>
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:kx_msvc_crt_dll>
    kx_msvc_crt_common ${kx_import_libs})
target_link_directories(kx_msvc_runtime INTERFACE ${kx_import_dir})
add_dependencies(kx_msvc_runtime kx_msvc_import_libs)

