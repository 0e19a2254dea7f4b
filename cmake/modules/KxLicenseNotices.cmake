# Licence notices of everything the MinGW package redistributes or has compiled in: the
# copyright file of the Debian package that owns each file the build takes. KX_LICENSE_TABLE
# names them for the package's README.

set_property(GLOBAL PROPERTY KX_LICENSE_TABLE "")

function(kx_license_notice name covers owned_file)
    execute_process(COMMAND dpkg-query -S ${owned_file} RESULT_VARIABLE result
                    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX MATCH "^[^:,]+" package "${owner}")
    set(copyright /usr/share/doc/${package}/copyright)
    if(NOT result EQUAL 0 OR NOT EXISTS ${copyright})
        message(WARNING "No Debian package owns ${owned_file}: the package lacks licenses/${name}.txt")
        return()
    endif()
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
                    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH ${copyright} copyright)
    kx_package_file(${copyright} ${name}.txt licenses runtime)
    set_property(GLOBAL APPEND_STRING PROPERTY KX_LICENSE_TABLE
                 "    licenses\\${name}.txt\n        ${covers}\n        (Debian ${package} ${version})\n")
endfunction()

set(runtime_dlls ${KX_RUNTIME_DLLS})
list(FILTER runtime_dlls INCLUDE REGEX "libstdc\\+\\+-6\\.dll$")
set(gcc_runtime ${runtime_dlls})
set(runtime_dlls ${KX_RUNTIME_DLLS})
list(FILTER runtime_dlls INCLUDE REGEX "libwinpthread-1\\.dll$")
file(REAL_PATH ${runtime_dlls} winpthread)

kx_license_notice(libstdc++-libgcc
    "libstdc++-6.dll and libgcc_s_dw2-1.dll, GPL-3 with the GCC Runtime Library Exception"
    ${gcc_runtime})
kx_license_notice(mingw-w64
    "libwinpthread-1.dll and the MinGW-w64 runtime start-up code in every binary" ${winpthread})
kx_license_notice(CLI11 "CLI11, compiled into kxquery.exe" /usr/include/CLI/CLI.hpp)
kx_license_notice(nlohmann-json "nlohmann-json, compiled into kxquery.exe"
    /usr/include/nlohmann/json.hpp)
kx_license_notice(Boost "Boost.Format, compiled into KXProvider.dll" /usr/include/boost/format.hpp)
get_property(KX_LICENSE_TABLE GLOBAL PROPERTY KX_LICENSE_TABLE)
