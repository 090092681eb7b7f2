# SPDX-License-Identifier: MIT
# The README's table of downloads against the files of a release, as the
# table of machines (cmake/machines.txt) makes them (zarn_release_files,
# cmake/ZarnMachines.cmake, which prints them:
# cmake -DZARN_TABLE=files -DZARN_VERSION=V -P cmake/ZarnMachines.cmake).
#   cmake -DZARN_README=README.md -P packaging/downloads.cmake
#       checks that the README's table of downloads (under Downloads) has one
#       row for each, in its first cell (VERSION for the version), and no other,
#       and that the macOS download's row is "for" "macOS V or later", V the
#       oldest minos cell of the table's macos rows
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ZarnMachines.cmake)

if(DEFINED ZARN_README)
    zarn_release_files(VERSION expected)
    list(APPEND expected SHA256SUMS)
    file(STRINGS "${ZARN_README}" rows REGEX "^\\| `(zarn-starts[-_]VERSION[^`]*|SHA256SUMS)` \\|")
    set(whole_rows ${rows})
    list(TRANSFORM rows REPLACE "^\\| `([^`]*)` \\|.*" "\\1")
    set(listed ${rows})
    list(REMOVE_DUPLICATES listed)
    list(LENGTH rows row_count)
    list(LENGTH listed listed_count)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${rows})
    set(extra ${rows})
    list(REMOVE_ITEM extra ${expected})
    if(missing OR extra OR NOT row_count EQUAL listed_count)
        list(JOIN missing ", " missing)
        list(JOIN extra ", " extra)
        message(FATAL_ERROR "${ZARN_README}: the table of downloads is not the release's files "
            "(cmake/machines.txt): missing: ${missing}; not in the release: ${extra}; "
            "${row_count} rows for ${listed_count} files")
    endif()
    # The macOS version the README names is the oldest the halves declare.
    set(oldest "")
    zarn_system_names(macos names)
    foreach(name IN LISTS names)
        zarn_system_row(macos ${name} row)
        if(oldest STREQUAL "" OR row_minos VERSION_LESS oldest)
            set(oldest "${row_minos}")
        endif()
        set(macos_cell "| `zarn-starts-VERSION-${row_download}.tar.gz` |")
    endforeach()
    set(macos_for "")
    foreach(row IN LISTS whole_rows)
        string(FIND "${row}" "${macos_cell}" at)
        if(at EQUAL 0 AND row MATCHES "\\| ([^|]*) \\|$")
            set(macos_for "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT macos_for STREQUAL "macOS ${oldest} or later")
        message(FATAL_ERROR "${ZARN_README}: the macOS download's row is for '${macos_for}', "
            "not 'macOS ${oldest} or later', the oldest minos of cmake/machines.txt")
    endif()
    list(LENGTH expected count)
    message("${ZARN_README}: one row for each of the release's ${count} files; macOS ${oldest} or later")
else()
    message(FATAL_ERROR "give -DZARN_README=FILE")
endif()
