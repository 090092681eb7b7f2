# SPDX-License-Identifier: MIT
# A Debian package is an ar archive of three members (debian-binary,
# control.tar.gz, data.tar.gz), and cpack writes each member's mode as the
# file it packed had it, under the maker's umask: 100600 under umask 077. Here
# every member's mode becomes 100644, in place. cpack writes the other fields
# alike for everyone (owner 0, group 0, the commit's time), and dpkg reads
# none of them, but they are bytes of the package all the same.
# Run by cpack after it has made the Debian package, for each file it made
# (packaging/cpack_options.cmake.in).
set(mode_field "${CPACK_TOPLEVEL_DIRECTORY}/deb_member_mode")
file(WRITE "${mode_field}" "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(READ "${deb}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${deb} is not an ar archive")
    endif()
    file(SIZE "${deb}" size)
    # Each member: a header of 60 bytes (name 16, time 12, owner 6, group 6,
    # mode 8, size 10, "`\n"), then its bytes, padded to an even length.
    set(offset 8)
    while(offset LESS size)
        file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 58 2 end)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        if(NOT end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
        endif()
        math(EXPR mode_offset "${offset} + 40")
        execute_process(
            COMMAND dd "of=${deb}" bs=1 seek=${mode_offset} count=8 conv=notrunc status=none
            INPUT_FILE "${mode_field}"
            COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
file(REMOVE "${mode_field}")
