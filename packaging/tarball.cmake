# SPDX-License-Identifier: MIT
# Packs a download's folder: the one way every download's folder is packed,
# so that its bytes depend on the commit alone. The folder is an entry of its
# own (else it would take the mode of whoever unpacks it), every mode is 755
# for a folder or a program and 644 for the rest (packaging/modes.cmake),
# every owner root, every time the commit's (SOURCE_DATE_EPOCH), the names
# in byte order; a .tar.gz with GNU tar and gzip, a .zip with Info-ZIP's
# zip, which writes each time as the time of day in a zone: it runs in UTC,
# with no field of owners or of other times (-X), so no maker's time zone,
# user or umask reaches the file.
# Run by cpack after it has made the static Linux tarball or the Windows zip,
# for each file it made, from the folder it staged (packaging/
# cpack_options.cmake.in); and by packaging/make-release for the macOS one:
#   cmake -DFOLDER=DIR -DOUTPUT=FILE.tar.gz -P packaging/tarball.cmake
# The folder's modes and times are set in place.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The download's times are the commit's: no SOURCE_DATE_EPOCH, and no commit to read it from")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(DEFINED FOLDER)
    set(outputs "${OUTPUT}")
else()
    set(FOLDER "${CPACK_TEMPORARY_DIRECTORY}")
    set(outputs "${CPACK_PACKAGE_FILES}")
endif()
if(NOT IS_DIRECTORY "${FOLDER}" OR NOT outputs)
    message(FATAL_ERROR "Packs a folder: cmake -DFOLDER=DIR -DOUTPUT=FILE.tar.gz|FILE.zip -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(FOLDER "${FOLDER}" ABSOLUTE)
get_filename_component(parent "${FOLDER}" DIRECTORY)
get_filename_component(folder "${FOLDER}" NAME)

set(ZARN_MODES_FOLDER "${FOLDER}")
include("${CMAKE_CURRENT_LIST_DIR}/modes.cmake")
# The folder and everything in it, in byte order, the folder first.
file(GLOB_RECURSE entries RELATIVE "${parent}" LIST_DIRECTORIES true "${FOLDER}/*")
list(SORT entries)
list(PREPEND entries "${folder}")
# A zip keeps the time of day in steps of two seconds, and zip rounds an odd
# second up: every time on disk is the commit's, an odd second rounded down,
# so that no time in any download is later than the commit's (tar writes
# the commit's own time, --mtime).
math(EXPR even_epoch "${epoch} - ${epoch} % 2")
execute_process(COMMAND touch -h -d "@${even_epoch}" -- ${entries}
    WORKING_DIRECTORY "${parent}" COMMAND_ERROR_IS_FATAL ANY)

foreach(output IN LISTS outputs)
    get_filename_component(output "${output}" ABSOLUTE)
    file(REMOVE "${output}")
    if(output MATCHES "\\.tar\\.gz$")
        find_program(ZARN_TAR NAMES gtar tar REQUIRED)
        find_program(ZARN_GZIP gzip REQUIRED)
        execute_process(
            COMMAND "${ZARN_TAR}" --sort=name "--mtime=@${epoch}" --owner=0 --group=0
                    --numeric-owner --format=gnu -C "${parent}" -cf - "${folder}"
            COMMAND "${ZARN_GZIP}" -9 -n
            OUTPUT_FILE "${output}"
            COMMAND_ERROR_IS_FATAL ANY)
    elseif(output MATCHES "\\.zip$")
        find_program(ZARN_ZIP zip REQUIRED)
        list(JOIN entries "\n" names)
        file(WRITE "${output}.names" "${names}\n")
        execute_process(
            COMMAND env TZ=UTC0 "${ZARN_ZIP}" -X -9 -q "${output}" -@
            INPUT_FILE "${output}.names"
            WORKING_DIRECTORY "${parent}"
            COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE "${output}.names")
    else()
        message(FATAL_ERROR "${output}: packs a .tar.gz or a .zip")
    endif()
endforeach()
