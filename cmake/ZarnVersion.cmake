# SPDX-License-Identifier: MIT
# The version, said once: CHANGELOG.md's newest "## X.Y.Z - YYYY-MM-DD"
# section (the version may stand in brackets). A tree whose "## Unreleased"
# section holds entries is not that release: its version is a development
# one, X.Y.Z+gitYYYYMMDD.HHMMSS.HASH, the commit's time (UTC) and the first
# seven digits of its hash, which Debian and RPM both sort after X.Y.Z and
# before the next release, and two commits in the order they were made. The commit is read
#   - from cmake/ZarnCommit.cmake, which `git archive` fills in (export-subst
#     in .gitattributes): the source tarball and the tree make-release
#     builds, neither of them a clone;
#   - else from git, where the tree is the top of a clone;
#   - else it is unknown, and the version is X.Y.Z+dev.
#
#   zarn_changelog_release(CHANGELOG release unreleased [date])
#       the newest released version, and whether "Unreleased" holds entries
#       (and the release's date, YYYY-MM-DD)
#   zarn_version(SOURCE_DIR out)
#       the version of the tree at SOURCE_DIR, and in out_DATE its date
#       (YYYY-MM-DD, the manual page's): a release's its section's, a
#       development version's its commit's in UTC (the release's where the
#       commit is unknown)
#   zarn_version_depends(SOURCE_DIR)
#       configures again when CHANGELOG.md changes, or the commit checked out
#   cmake [-DZARN_SOURCE_DIR=DIR] [-DZARN_PRINT=date] -P cmake/ZarnVersion.cmake
#       prints it, or its date (DIR defaults to the tree this file is in)

function(zarn_changelog_release changelog out_release out_unreleased)
    file(STRINGS "${changelog}" lines REGEX "^(## |- )")
    set(in_unreleased FALSE)
    set(unreleased FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^## \\[?Unreleased\\]?$")
            set(in_unreleased TRUE)
        elseif(line MATCHES "^## \\[?([0-9]+\\.[0-9]+\\.[0-9]+)\\]? - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
            set(${out_release} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            if(ARGC GREATER 3)
                set(${ARGV3} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            endif()
            set(${out_unreleased} ${unreleased} PARENT_SCOPE)
            return()
        elseif(line MATCHES "^## ")
            message(FATAL_ERROR "${changelog}: '${line}' is neither '## Unreleased' nor '## X.Y.Z - YYYY-MM-DD'")
        elseif(in_unreleased)
            set(unreleased TRUE)
        endif()
    endforeach()
    message(FATAL_ERROR "${changelog}: no released version ('## X.Y.Z - YYYY-MM-DD')")
endfunction()

# The commit the tree at dir is, as its hash and time (seconds since 1970),
# and where they were read (archive or git); three empty strings if unknown.
function(zarn_source_commit dir out_hash out_time out_from)
    set(hash "")
    set(time "")
    set(from "")
    if(EXISTS "${dir}/cmake/ZarnCommit.cmake")
        include("${dir}/cmake/ZarnCommit.cmake")
        if(zarn_archived_commit MATCHES "^[0-9a-f]+$" AND zarn_archived_commit_time MATCHES "^[0-9]+$")
            set(hash "${zarn_archived_commit}")
            set(time "${zarn_archived_commit_time}")
            set(from archive)
        endif()
    endif()
    if(NOT hash)
        # Only a clone whose top is this tree: a repository that merely holds
        # the unpacked tarball somewhere inside it is not this source's.
        find_program(ZARN_GIT git)
        if(ZARN_GIT)
            execute_process(COMMAND "${ZARN_GIT}" -C "${dir}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
            file(REAL_PATH "${dir}" real_dir)
            if(NOT failed)
                file(REAL_PATH "${top}" top)
            endif()
            if(NOT failed AND top STREQUAL real_dir)
                execute_process(COMMAND "${ZARN_GIT}" -C "${dir}" log -1 --format=%H%n%ct
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
                if(NOT failed AND commit MATCHES "^([0-9a-f]+)\n([0-9]+)$")
                    set(hash "${CMAKE_MATCH_1}")
                    set(time "${CMAKE_MATCH_2}")
                    set(from git)
                endif()
            endif()
        endif()
    endif()
    set(${out_hash} "${hash}" PARENT_SCOPE)
    set(${out_time} "${time}" PARENT_SCOPE)
    set(${out_from} "${from}" PARENT_SCOPE)
endfunction()

function(zarn_version dir out)
    zarn_changelog_release("${dir}/CHANGELOG.md" release unreleased release_date)
    set(${out}_DATE "${release_date}" PARENT_SCOPE)
    if(NOT unreleased)
        set(${out} "${release}" PARENT_SCOPE)
        return()
    endif()
    zarn_source_commit("${dir}" hash time from)
    if(NOT hash)
        set(${out} "${release}+dev" PARENT_SCOPE)
        return()
    endif()
    # The commit's time in UTC: string(TIMESTAMP) gives SOURCE_DATE_EPOCH's
    # time where it is set. Unset again if it was: the compilers that later
    # checks start refuse an empty one.
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} "${time}")
    string(TIMESTAMP day "%Y%m%d.%H%M%S" UTC)
    string(TIMESTAMP date "%Y-%m-%d" UTC)
    if(saved STREQUAL "")
        unset(ENV{SOURCE_DATE_EPOCH})
    else()
        set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    endif()
    string(SUBSTRING "${hash}" 0 7 short)
    set(${out} "${release}+git${day}.${short}" PARENT_SCOPE)
    set(${out}_DATE "${date}" PARENT_SCOPE)
endfunction()

function(zarn_version_depends dir)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dir}/CHANGELOG.md")
    zarn_source_commit("${dir}" hash time from)
    if(NOT from STREQUAL "git")
        return()
    endif()
    # HEAD's log grows at every commit and checkout, HEAD itself where
    # there is no log.
    foreach(name IN ITEMS logs/HEAD HEAD)
        execute_process(COMMAND "${ZARN_GIT}" -C "${dir}" rev-parse --path-format=absolute --git-path ${name}
            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
        if(NOT failed AND EXISTS "${path}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
            return()
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED ZARN_SOURCE_DIR)
        get_filename_component(ZARN_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    endif()
    zarn_version("${ZARN_SOURCE_DIR}" version)
    if(ZARN_PRINT STREQUAL "date")
        set(version "${version_DATE}")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${version}")
endif()
