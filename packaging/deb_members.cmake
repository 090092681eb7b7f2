# SPDX-License-Identifier: MIT
# The Debian package as dpkg-deb packs it. cpack stages the tree and writes
# the control files, but packs the archive's members (debian-binary,
# control.tar.gz, data.tar.gz) with the mode of each file it packed under the
# maker's umask (100600 under umask 077). dpkg-deb --root-owner-group
# --build packs the same files again, as Debian's own packages are packed:
# every member 644, every entry owned by root, every time the commit's
# (SOURCE_DATE_EPOCH, which cpack_options.cmake sets), the entries in byte
# order, whatever the umask, time zone or locale of whoever makes it.
# The files are the ones cpack packed, read back from its own archives
# into a folder of their own, with the modes every package has
# (packaging/modes.cmake, as on the staged tree): cpack's members decide
# what is in the package, dpkg-deb how it is packed.
# Run by cpack after it has made the Debian package, for each file it made
# (packaging/cpack_options.cmake.in), and writes over it.
find_program(ZARN_DPKG_DEB dpkg-deb NO_CACHE)
if(NOT ZARN_DPKG_DEB)
    message(FATAL_ERROR "The Debian package is packed by dpkg-deb: install dpkg (apt-get install dpkg)")
endif()
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
foreach(member IN ITEMS data.tar.gz control.tar.gz)
    if(NOT EXISTS "${staged}/${member}")
        message(FATAL_ERROR "cpack left no ${member} in ${staged}")
    endif()
endforeach()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    set(root "${CPACK_TOPLEVEL_DIRECTORY}/dpkg-deb")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}/DEBIAN")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${staged}/data.tar.gz"
        WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${staged}/control.tar.gz"
        WORKING_DIRECTORY "${root}/DEBIAN" COMMAND_ERROR_IS_FATAL ANY)
    set(ZARN_MODES_FOLDER "${root}")
    include(${CMAKE_CURRENT_LIST_DIR}/modes.cmake)
    file(REMOVE "${deb}")
    # Its members gzip's, as cpack's were.
    execute_process(COMMAND "${ZARN_DPKG_DEB}" --root-owner-group -Zgzip -z9 --build "${root}" "${deb}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endforeach()
