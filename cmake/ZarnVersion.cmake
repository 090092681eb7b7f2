# SPDX-License-Identifier: MIT
# The version, said once: CHANGELOG.md's newest "## X.Y.Z - YYYY-MM-DD"
# section (the version may stand in brackets). The release commit is the
# one tagged vX.Y.Z; it alone is X.Y.Z, and only while its "## Unreleased"
# section holds no entry (in any of Markdown's list forms: "- ", "* ",
# "+ ", "1. ", "1) "). Every other commit is a development version,
#   X.Y.Z+gitN.YYYYMMDD.HHMMSS.HASH
# N the commits since the tag (as `git describe` counts them, 0 where no
# vX.Y.Z tag is behind the commit), then the commit's time (UTC) and the
# first seven digits of its hash. Debian and RPM both sort it after X.Y.Z
# and before the next release, successive commits after the tag by N, even
# when made in one second, and without the tag by their times. The commit
# is read
#   - from cmake/ZarnCommit.cmake, which `git archive` fills in (export-subst
#     in .gitattributes): the source tarball and the tree make-release
#     builds, neither of them a clone;
#   - else from git, where the tree is the top of a clone (a repository that
#     merely holds the tree somewhere inside it is not the tree's), asked in
#     a way no git configuration changes the answer of;
#   - else it is unknown, and the version is X.Y.Z+dev.
# The commit's time is read here alone: it is the packages' time stamps
# (SOURCE_DATE_EPOCH) as well as the version's.
#
#   zarn_changelog_release(CHANGELOG release unreleased [date])
#       the newest released version, and whether "Unreleased" holds entries
#       (and the release's date, YYYY-MM-DD)
#   zarn_version(SOURCE_DIR out)
#       the version of the tree at SOURCE_DIR; in out_DATE its date
#       (YYYY-MM-DD, the manual page's): a release's its section's, a
#       development version's its commit's in UTC (the release's where the
#       commit is unknown); in out_EPOCH the commit's time, seconds since
#       1970 (empty where the commit is unknown)
#   zarn_version_depends(SOURCE_DIR)
#       configures again when CHANGELOG.md changes, the commit checked out,
#       or the tags
#   cmake [-DZARN_SOURCE_DIR=DIR] [-DZARN_PRINT=version|date|epoch] -P cmake/ZarnVersion.cmake
#       prints it, its date, or the commit's time (which fails, saying why,
#       where the commit is unknown); DIR defaults to the tree this file is in

# A line of CHANGELOG.md that is an entry: a list item at the line's start
# in any form Markdown allows (packaging/changelog.cmake reads them so too;
# an indented line goes on the item above), but for a rule ("* * *",
# "- - -") that would look like one.
set(ZARN_CHANGELOG_ENTRY "^([-*+]|[0-9]+[.)])( |\t|$)")
set(ZARN_CHANGELOG_RULE "^([-*_])( *[-*_])+ *$")

function(zarn_changelog_release changelog out_release out_unreleased)
    file(STRINGS "${changelog}" lines)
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
        elseif(in_unreleased AND line MATCHES "${ZARN_CHANGELOG_ENTRY}" AND NOT line MATCHES "${ZARN_CHANGELOG_RULE}")
            set(unreleased TRUE)
        endif()
    endforeach()
    message(FATAL_ERROR "${changelog}: no released version ('## X.Y.Z - YYYY-MM-DD')")
endfunction()

# Runs git in the tree at dir, with none of the maker's variables that
# would point it at another repository or another work tree; its output in
# out, its status in out_failed, its errors in out_error.
function(zarn_git dir out)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=GIT_DIR --unset=GIT_WORK_TREE --unset=GIT_COMMON_DIR
                --unset=GIT_INDEX_FILE --unset=GIT_OBJECT_DIRECTORY --unset=GIT_ALTERNATE_OBJECT_DIRECTORIES
                --unset=GIT_NAMESPACE --unset=GIT_CEILING_DIRECTORIES --unset=GIT_DISCOVERY_ACROSS_FILESYSTEM
                "${ZARN_GIT}" -C "${dir}" ${ARGN}
        OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE error ERROR_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed)
    set(${out} "${output}" PARENT_SCOPE)
    set(${out}_failed "${failed}" PARENT_SCOPE)
    set(${out}_error "${error}" PARENT_SCOPE)
endfunction()

# The commit the tree at dir is: its hash, its committer's time (seconds
# since 1970), the nearest release tag as `git describe` names it (empty if
# none), and where they were read (archive or git); all empty if unknown,
# and then in out_from_WHY the reason where git gave one.
function(zarn_source_commit dir out_hash out_time out_describe out_from)
    set(hash "")
    set(time "")
    set(describe "")
    set(from "")
    set(why "")
    if(EXISTS "${dir}/cmake/ZarnCommit.cmake")
        include("${dir}/cmake/ZarnCommit.cmake")
        if(zarn_archived_commit MATCHES "^[0-9a-f]+$" AND zarn_archived_commit_time MATCHES "^[0-9]+$")
            set(hash "${zarn_archived_commit}")
            set(time "${zarn_archived_commit_time}")
            set(describe "${zarn_archived_describe}")
            set(from archive)
        endif()
    endif()
    if(NOT hash)
        find_program(ZARN_GIT git)
    endif()
    if(NOT hash AND ZARN_GIT)
        zarn_git("${dir}" top rev-parse --show-toplevel)
        file(REAL_PATH "${dir}" real_dir)
        if(NOT top_failed)
            file(REAL_PATH "${top}" top)
        elseif(top_error MATCHES "safe\\.directory")
            # git refuses a clone that another user owns: said, not hidden.
            string(REGEX REPLACE "\n.*" "" why "${top_error}")
        endif()
        if(NOT top_failed AND top STREQUAL real_dir)
            # The hash and time as git archive writes them: log's own
            # format, with no signature checked (log.showSignature would
            # print gpg's lines first) and no notes, whatever the maker's
            # configuration says.
            zarn_git("${dir}" commit -c log.showSignature=false log -1 --no-show-signature --no-notes
                --format=%H%n%ct HEAD --)
            if(NOT commit_failed AND commit MATCHES "^([0-9a-f]+)\n([0-9]+)$")
                set(hash "${CMAKE_MATCH_1}")
                set(time "${CMAKE_MATCH_2}")
                set(from git)
                # The tag as %(describe) in cmake/ZarnCommit.cmake names it;
                # none found is no tag.
                zarn_git("${dir}" tag describe --tags --abbrev=40 --match=v[0-9]*.[0-9]*.[0-9]* --exclude=*-* HEAD)
                if(NOT tag_failed)
                    set(describe "${tag}")
                endif()
            endif()
        endif()
    endif()
    set(${out_hash} "${hash}" PARENT_SCOPE)
    set(${out_time} "${time}" PARENT_SCOPE)
    set(${out_describe} "${describe}" PARENT_SCOPE)
    set(${out_from} "${from}" PARENT_SCOPE)
    set(${out_from}_WHY "${why}" PARENT_SCOPE)
endfunction()

function(zarn_version dir out)
    zarn_changelog_release("${dir}/CHANGELOG.md" release unreleased release_date)
    zarn_source_commit("${dir}" hash time describe from)
    set(${out}_DATE "${release_date}" PARENT_SCOPE)
    set(${out}_EPOCH "${time}" PARENT_SCOPE)
    set(${out}_WHY "${from_WHY}" PARENT_SCOPE)
    if(NOT hash)
        if(from_WHY)
            message(WARNING "${dir}: git refuses the clone, so the version names no commit "
                "(${release}+dev): ${from_WHY}")
        endif()
        set(${out} "${release}+dev" PARENT_SCOPE)
        return()
    endif()
    # The commits since the release's tag; 0 where the nearest tag is
    # another release's, or there is none.
    set(count 0)
    set(tagged FALSE)
    if(describe MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)(-([0-9]+)-g[0-9a-f]+)?$" AND CMAKE_MATCH_1 STREQUAL release)
        set(tagged TRUE)
        if(CMAKE_MATCH_3)
            set(count "${CMAKE_MATCH_3}")
        endif()
    endif()
    if(tagged AND count EQUAL 0 AND NOT unreleased)
        set(${out} "${release}" PARENT_SCOPE)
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
    set(${out} "${release}+git${count}.${day}.${short}" PARENT_SCOPE)
    set(${out}_DATE "${date}" PARENT_SCOPE)
endfunction()

function(zarn_version_depends dir)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dir}/CHANGELOG.md")
    zarn_source_commit("${dir}" hash time describe from)
    if(NOT from STREQUAL "git")
        return()
    endif()
    # HEAD's log grows at every commit and checkout, HEAD itself where
    # there is no log; a tag is a file in refs/tags, or a line of
    # packed-refs.
    foreach(name IN ITEMS logs/HEAD HEAD)
        zarn_git("${dir}" path rev-parse --path-format=absolute --git-path ${name})
        if(NOT path_failed AND EXISTS "${path}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
            break()
        endif()
    endforeach()
    foreach(name IN ITEMS refs/tags packed-refs)
        zarn_git("${dir}" path rev-parse --path-format=absolute --git-path ${name})
        if(NOT path_failed AND EXISTS "${path}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED ZARN_SOURCE_DIR)
        get_filename_component(ZARN_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    endif()
    zarn_version("${ZARN_SOURCE_DIR}" zarn_printed)
    if(ZARN_PRINT STREQUAL "date")
        set(zarn_printed "${zarn_printed_DATE}")
    elseif(ZARN_PRINT STREQUAL "epoch")
        if(zarn_printed_EPOCH STREQUAL "")
            if(zarn_printed_WHY)
                set(zarn_printed_WHY " (git: ${zarn_printed_WHY})")
            endif()
            message(FATAL_ERROR "${ZARN_SOURCE_DIR}: no commit known to take the time of: neither "
                "a git archive of one nor the top of a clone${zarn_printed_WHY}")
        endif()
        set(zarn_printed "${zarn_printed_EPOCH}")
    elseif(DEFINED ZARN_PRINT AND NOT ZARN_PRINT STREQUAL "version")
        message(FATAL_ERROR "ZARN_PRINT is version, date or epoch, not '${ZARN_PRINT}'")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${zarn_printed}")
endif()
