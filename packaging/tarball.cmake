# SPDX-License-Identifier: MIT
# Packs the static Linux download again, after cpack has made it, with GNU
# tar: cpack's tarball lists its files alone, so that the folder they are in
# would take the mode of whoever unpacks it. Here the folder is an entry of
# its own, every mode is 755 for a folder or a program and 644 for the rest,
# every owner root, every time the commit's: the same bytes from any clone.
# Run by cpack for the tarball only (packaging/cpack_options.cmake.in sets
# the ZARN_ variables); CPACK_TEMPORARY_DIRECTORY is the staged folder.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    message(FATAL_ERROR "The tarball's times are the commit's: no SOURCE_DATE_EPOCH, and no commit to read it from")
endif()
get_filename_component(staged "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component(folder "${CPACK_TEMPORARY_DIRECTORY}" NAME)
foreach(tarball IN LISTS CPACK_PACKAGE_FILES)
    execute_process(
        COMMAND "${ZARN_TAR}" --sort=name "--mtime=@$ENV{SOURCE_DATE_EPOCH}" --owner=0 --group=0
                --numeric-owner --format=gnu --mode=u=rwX,go=rX -C "${staged}" -cf - "${folder}"
        COMMAND "${ZARN_GZIP}" -9 -n
        OUTPUT_FILE "${tarball}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
