# SPDX-License-Identifier: MIT
# The uninstall target (cmake --build BUILD --target uninstall) runs this:
# it removes every file that BUILD/install_manifest.txt lists, which is what
# the last install from the tree BUILD wrote (CMake writes that list anew at
# each install, so an earlier install to another prefix is not in it).
# Folders stay, empty or not.
#
#   cmake -DZARN_MANIFEST=BUILD/install_manifest.txt -P packaging/uninstall.cmake
if(NOT EXISTS "${ZARN_MANIFEST}")
    message(FATAL_ERROR "${ZARN_MANIFEST} not found: nothing was installed from this tree")
endif()
file(STRINGS "${ZARN_MANIFEST}" files)
foreach(file IN LISTS files)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        file(REMOVE "${file}")
        message(STATUS "Removed: ${file}")
    else()
        message(STATUS "Not there: ${file}")
    endif()
endforeach()
