# What the MSVC-ABI tree needs from outside the repository, and where it looks by default:
# Microsoft's STL (KX_MSVC_STL_DIR) and the upstream sources of its libraries at the versions
# of vcpkg.json's baseline (KX_VCPKG_BASELINE_DIR), both in ../shared beside the project. The
# toolchain file and KxVcpkgBaseline.cmake read the defaults and the probes from here, and
# scripts/test.sh runs this file as a script to learn whether the tree can be built:
#   cmake -P cmake/modules/KxMsvcPrerequisites.cmake
# prints nothing when both are there, else one line naming what is missing.

get_filename_component(KX_DEFAULT_MSVC_STL_DIR
                       "${CMAKE_CURRENT_LIST_DIR}/../../../shared/msvc-wine/stl" ABSOLUTE)
get_filename_component(KX_DEFAULT_VCPKG_BASELINE_DIR
                       "${CMAKE_CURRENT_LIST_DIR}/../../../shared/vcpkg-baseline" ABSOLUTE)

# Each prerequisite: the file that shows a folder holds it, and what to say when it does not.
set(KX_MSVC_STL_PROBE inc/yvals_core.h)
set(KX_MSVC_STL_MISSING
    "no Microsoft STL (inc/yvals_core.h) in '@dir@': set KX_MSVC_STL_DIR to <STL checkout>/stl (docs/building.md)")
set(KX_VCPKG_BASELINE_PROBE "")
set(KX_VCPKG_BASELINE_MISSING
    "no library sources at '@dir@': set KX_VCPKG_BASELINE_DIR (docs/building.md)")

# Sets `problem` to why DIR does not hold the prerequisite KIND (MSVC_STL or VCPKG_BASELINE),
# or to nothing when it does.
function(kx_msvc_prerequisite_problem kind dir problem)
    set(text "")
    if(NOT EXISTS "${dir}/${KX_${kind}_PROBE}")
        string(CONFIGURE "${KX_${kind}_MISSING}" text @ONLY)
    endif()
    set(${problem} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(kind MSVC_STL VCPKG_BASELINE)
        set(dir "$ENV{KX_${kind}_DIR}")
        if(dir STREQUAL "")
            set(dir "${KX_DEFAULT_${kind}_DIR}")
        endif()
        kx_msvc_prerequisite_problem(${kind} "${dir}" problem)
        if(problem)
            message("${problem}")
            break()
        endif()
    endforeach()
endif()
