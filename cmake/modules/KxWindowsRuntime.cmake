# Every C++ module links the shared C++ runtime, so that exceptions cross module boundaries
# and the modules survive being loaded and freed in a loop. The runtime DLLs are copied
# beside the binaries.
add_link_options($<$<LINK_LANGUAGE:CXX>:-shared-libgcc>)

set(KX_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        foreach(candidate /usr/${KX_MINGW_PREFIX}/lib/${dll})
            if(EXISTS ${candidate})
                set(path ${candidate})
            endif()
        endforeach()
    endif()
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "C++ runtime ${dll} not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND KX_RUNTIME_DLLS ${path})
endforeach()
file(COPY ${KX_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
