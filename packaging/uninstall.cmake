# SPDX-License-Identifier: MIT
# The uninstall target (cmake --build BUILD --target uninstall) runs this:
# it removes every file that BUILD/install_manifest.txt lists, which is what
# the last install from the tree BUILD wrote (CMake writes that list anew at
# each install, so an earlier install to another prefix is not in it).
# Folders stay, empty or not. Each file listed gets one line: "Removed:"
# when it was there and is gone, "Not there:" when it was gone already, and
# "Not removed:" when it is still there (a folder now stands at its path, or
# the system refused): then the run fails, naming how many are left.
#
#   cmake -DZARN_MANIFEST=BUILD/install_manifest.txt -P packaging/uninstall.cmake
#
# ZARN_UNINSTALL_MANIFEST in the environment names another list, for the
# target's own test (tests/uninstall_test.cmake), which installs with a list
# of its own and never touches the tree's.
if(DEFINED ENV{ZARN_UNINSTALL_MANIFEST} AND NOT "$ENV{ZARN_UNINSTALL_MANIFEST}" STREQUAL "")
    set(ZARN_MANIFEST "$ENV{ZARN_UNINSTALL_MANIFEST}")
endif()
if(NOT EXISTS "${ZARN_MANIFEST}")
    message(FATAL_ERROR "${ZARN_MANIFEST} not found: nothing was installed from this tree")
endif()
# Its lines are paths, letters beyond ASCII and all: read as UTF-8, not as
# bytes of which only the printable ASCII ones are kept.
file(STRINGS "${ZARN_MANIFEST}" files ENCODING UTF-8)
set(left 0)
foreach(file IN LISTS files)
    if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
        message(STATUS "Not there: ${file}")
    elseif(IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
        message(STATUS "Not removed: ${file} (a folder now)")
        math(EXPR left "${left} + 1")
    else()
        file(REMOVE "${file}")
        if(EXISTS "${file}" OR IS_SYMLINK "${file}")
            message(STATUS "Not removed: ${file}")
            math(EXPR left "${left} + 1")
        else()
            message(STATUS "Removed: ${file}")
        endif()
    endif()
endforeach()
if(left GREATER 0)
    message(FATAL_ERROR "${left} of the files that ${ZARN_MANIFEST} lists are still there")
endif()
