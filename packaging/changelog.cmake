# SPDX-License-Identifier: MIT
# The packages' changelogs, made from CHANGELOG.md (Keep a Changelog form):
# one entry per "## VERSION - YYYY-MM-DD" section (the version may stand in
# brackets, as Keep a Changelog writes a linked one), newest first as there,
# its list items as items (any of Markdown's forms: "- ", "* ", "+ ", "1. ",
# "1) "), each headed by its "### Kind", their indented lines as the items'
# further lines; a development version's newest entry is the
# "## Unreleased" section, or, where that holds none, one item saying the
# commit changed nothing the changelog records. Every entry is signed by
# the project's maintainer identity, dated at midnight UTC of its day.
#
#   zarn_changelog(FORMAT debian|rpm CHANGELOG file VERSION version
#                  [RELEASE release] MAINTAINER identity OUTPUT variable)
#
# debian: the entries of debian/changelog ("zarn-starts (V) unstable; ...",
#         "  * " items, " -- MAINTAINER  DATE" in RFC 5322 form).
# rpm:    the lines after %changelog in the file rpmbuild reads ("* Day Mon DD YYYY
#         MAINTAINER - V-RELEASE", "- " items), "%" written "%%" so that
#         rpmbuild expands no macro in it.
# Stops when CHANGELOG.md has no section for VERSION, the version packed,
# or a release's section has no entries.

# The forms of an entry, as the version reads them.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZarnVersion.cmake")

# "YYYY-MM-DD" at midnight UTC, as the format wants it: Debian's RFC 5322
# date ("Mon, 21 Dec 2026 00:00:00 +0000"), RPM's "Mon Dec 21 2026". GNU
# date writes them (its -d reads the day, and refuses one that is not), in
# the C locale for the English names.
function(zarn_changelog_date iso format out)
    if(NOT iso MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
        message(FATAL_ERROR "CHANGELOG.md: bad date ${iso}")
    endif()
    if(format STREQUAL "rpm")
        set(form "+%a %b %d %Y")
    else()
        set(form -R)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C TZ=UTC0 date -u -d "${iso}" "${form}"
        OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed OR NOT date MATCHES "^[A-Z][a-z][a-z]")
        string(STRIP "${error}" error)
        message(FATAL_ERROR "CHANGELOG.md: bad date ${iso} (date: ${error})")
    endif()
    set(${out} "${date}" PARENT_SCOPE)
endfunction()

function(zarn_changelog)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "FORMAT;CHANGELOG;VERSION;RELEASE;MAINTAINER;OUTPUT" "")
    if(NOT arg_FORMAT MATCHES "^(debian|rpm)$")
        message(FATAL_ERROR "zarn_changelog: FORMAT debian or rpm, not '${arg_FORMAT}'")
    endif()
    if(arg_FORMAT STREQUAL "rpm")
        set(first_prefix "- ")
        set(more_prefix "  ")
    else()
        set(first_prefix "  * ")
        set(more_prefix "    ")
    endif()
    file(STRINGS "${arg_CHANGELOG}" lines)
    set(entries "")
    set(version "")
    set(found FALSE)
    # The section read so far, written out as one entry.
    macro(close_entry)
        if(version)
            if(NOT items AND version STREQUAL arg_VERSION AND after)
                set(items "${first_prefix}A development version after ${after}, with no entry of its own.\n")
            elseif(NOT items)
                message(FATAL_ERROR "CHANGELOG.md: no entries in the section of ${version}")
            endif()
            zarn_changelog_date("${date}" ${arg_FORMAT} when)
            if(arg_FORMAT STREQUAL "rpm")
                string(REPLACE "%" "%%" items "${items}")
                set(release "")
                if(DEFINED arg_RELEASE)
                    set(release "-${arg_RELEASE}")
                endif()
                string(APPEND entries
                    "* ${when} ${arg_MAINTAINER} - ${version}${release}\n${items}\n")
            else()
                string(APPEND entries "zarn-starts (${version}) unstable; urgency=medium\n\n${items}\n"
                    " -- ${arg_MAINTAINER}  ${when}\n\n")
            endif()
            if(version STREQUAL arg_VERSION)
                set(found TRUE)
            endif()
        endif()
    endmacro()
    # A development version (cmake/ZarnVersion.cmake) is the "Unreleased"
    # section, dated the commit's day that it names (or, naming none, the
    # day cpack packs for), and follows the release it names.
    set(after "")
    if(arg_VERSION MATCHES "^([0-9][^+]*)\\+(git[0-9]+\\.([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])\\.|dev$)")
        set(after "${CMAKE_MATCH_1}")
        if(CMAKE_MATCH_3)
            set(unreleased_date "${CMAKE_MATCH_3}-${CMAKE_MATCH_4}-${CMAKE_MATCH_5}")
        else()
            string(TIMESTAMP unreleased_date "%Y-%m-%d" UTC)
        endif()
    endif()
    foreach(line IN LISTS lines)
        if(line MATCHES "^## \\[?Unreleased\\]?$")
            close_entry()
            set(version "")
            if(after)
                set(version "${arg_VERSION}")
                set(date "${unreleased_date}")
                set(items "")
                set(kind "")
            endif()
        elseif(line MATCHES "^## \\[?([0-9][^] ]*)\\]? - ([0-9-]+)")
            if(version AND after AND version STREQUAL arg_VERSION AND NOT CMAKE_MATCH_1 STREQUAL after)
                message(FATAL_ERROR "CHANGELOG.md: ${arg_VERSION} follows ${after}, "
                    "but the release under Unreleased is ${CMAKE_MATCH_1}")
            endif()
            close_entry()
            set(version "${CMAKE_MATCH_1}")
            set(date "${CMAKE_MATCH_2}")
            set(items "")
            set(kind "")
        elseif(NOT version)
            continue()
        elseif(line MATCHES "^### (.*)")
            set(kind "${CMAKE_MATCH_1}")
        elseif(line MATCHES "${ZARN_CHANGELOG_ENTRY}" AND NOT line MATCHES "${ZARN_CHANGELOG_RULE}")
            string(REGEX REPLACE "${ZARN_CHANGELOG_ENTRY}" "" item "${line}")
            string(APPEND items "${first_prefix}${kind}: ${item}\n")
        elseif(line MATCHES "^  +(.*)")
            string(APPEND items "${more_prefix}${CMAKE_MATCH_1}\n")
        endif()
    endforeach()
    close_entry()
    if(NOT found)
        message(FATAL_ERROR "CHANGELOG.md has no section for version ${arg_VERSION}")
    endif()
    string(REGEX REPLACE "\n\n$" "\n" entries "${entries}")
    set(${arg_OUTPUT} "${entries}" PARENT_SCOPE)
endfunction()
