# SPDX-License-Identifier: MIT
# Gives every file and folder of a staged tree the mode it has in every
# package and download, whatever the umask of whoever makes them: 755 for a
# folder or a program, 644 for every other file. CMake's install sets the
# modes of what it installs, but the folders it makes on the way, and the
# files written while cpack packs (Debian's copyright and changelog), take
# the maker's umask. A program is a file with an execute bit, as install
# gives it; no umask takes the owner's away.
# And every time there is SOURCE_DATE_EPOCH's, the commit's, whether the
# maker's clock is ahead of the commit or behind it: cpack writes that time
# into the Debian package itself, and tar packs the downloads with it. rpm
# packs the times it reads, and brings one later than SOURCE_DATE_EPOCH down
# to it (clamp_mtime_to_source_date_epoch, packaging/rpm.cmake), but leaves
# an earlier one: an RPM's staged times are the latest its 32-bit field
# holds, so that each becomes the commit's exactly, however rpmbuild reads
# the files' times (libfaketime, say, moves them as it moves the clock).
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
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(time "$ENV{SOURCE_DATE_EPOCH}")
    if(CPACK_GENERATOR STREQUAL "RPM")
        set(time 4294967295)
    endif()
    execute_process(COMMAND find "${ZARN_MODES_FOLDER}" -exec touch -h -d "@${time}" -- "{}" +
        COMMAND_ERROR_IS_FATAL ANY)
endif()
