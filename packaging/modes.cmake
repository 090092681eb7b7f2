# SPDX-License-Identifier: MIT
# Gives every file and folder of a staged tree the mode it has in every
# package and download, whatever the umask of whoever makes them: 755 for a
# folder or a program, 644 for every other file. CMake's install sets the
# modes of what it installs, but the folders it makes on the way, and the
# files written while cpack packs (Debian's copyright and changelog), take
# the maker's umask. A program is a file with an execute bit, as install
# gives it; no umask takes the owner's away.
# Run by cpack before it packs the Debian and RPM packages, on the tree it has
# staged (packaging/cpack_options.cmake.in), and by packaging/tarball.cmake on
# the folder it packs (ZARN_MODES_FOLDER).
if(NOT DEFINED ZARN_MODES_FOLDER)
    set(ZARN_MODES_FOLDER "${CPACK_TEMPORARY_DIRECTORY}")
endif()
if(NOT IS_DIRECTORY "${ZARN_MODES_FOLDER}")
    message(FATAL_ERROR "No folder to set the modes of: '${ZARN_MODES_FOLDER}'")
endif()
execute_process(COMMAND chmod -R u=rwX,go=rX -- "${ZARN_MODES_FOLDER}" COMMAND_ERROR_IS_FATAL ANY)
