# SPDX-License-Identifier: MIT
# The packages' changelogs, made from CHANGELOG.md (Keep a Changelog form):
# one entry per "## VERSION - YYYY-MM-DD" section (the version may stand in
# brackets, as Keep a Changelog writes a linked one), newest first as there,
# its "- " items as items, each headed by its "### Kind", their indented
# lines as the items' further lines. Every entry is signed by the project's
# maintainer identity, dated at midnight UTC of its day.
#
#   zarn_changelog(FORMAT debian|rpm CHANGELOG file VERSION version
#                  [RELEASE release] MAINTAINER identity OUTPUT variable)
#
# debian: the entries of debian/changelog ("zarn-starts (V) unstable; ...",
#         "  * " items, " -- MAINTAINER  DATE" in RFC 5322 form).
# rpm:    the lines after %changelog in the file rpmbuild reads ("* Day Mon DD YYYY
#         MAINTAINER - V-RELEASE", "- " items), "%" written "%%" so that
#         rpmbuild expands no macro in it.
# Stops when CHANGELOG.md has no section for VERSION, the version packed.

# "YYYY-MM-DD" as weekday, day, month name and year; the weekday by
# Zeller's congruence.
function(zarn_changelog_date iso out_weekday out_day out_month out_year)
    if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "CHANGELOG.md: bad date ${iso}")
    endif()
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "1${CMAKE_MATCH_2} - 100")
    math(EXPR day "1${CMAKE_MATCH_3} - 100")
    set(y ${year})
    set(m ${month})
    if(m LESS 3)
        math(EXPR m "${m} + 12")
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
    set(weekdays Sat Sun Mon Tue Wed Thu Fri)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${out_weekday} "${weekday_name}" PARENT_SCOPE)
    set(${out_day} "${day}" PARENT_SCOPE)
    set(${out_month} "${month_name}" PARENT_SCOPE)
    set(${out_year} "${year}" PARENT_SCOPE)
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
            zarn_changelog_date("${date}" weekday day month year)
            if(arg_FORMAT STREQUAL "rpm")
                string(REPLACE "%" "%%" items "${items}")
                set(release "")
                if(DEFINED arg_RELEASE)
                    set(release "-${arg_RELEASE}")
                endif()
                string(APPEND entries
                    "* ${weekday} ${month} ${day} ${year} ${arg_MAINTAINER} - ${version}${release}\n${items}\n")
            else()
                string(APPEND entries "zarn-starts (${version}) unstable; urgency=medium\n\n${items}\n"
                    " -- ${arg_MAINTAINER}  ${weekday}, ${day} ${month} ${year} 00:00:00 +0000\n\n")
            endif()
            if(version STREQUAL arg_VERSION)
                set(found TRUE)
            endif()
        endif()
    endmacro()
    foreach(line IN LISTS lines)
        if(line MATCHES "^## \\[?([0-9][^] ]*)\\]? - ([0-9-]+)")
            close_entry()
            set(version "${CMAKE_MATCH_1}")
            set(date "${CMAKE_MATCH_2}")
            set(items "")
            set(kind "")
        elseif(NOT version)
            continue()
        elseif(line MATCHES "^### (.*)")
            set(kind "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^- (.*)")
            string(APPEND items "${first_prefix}${kind}: ${CMAKE_MATCH_1}\n")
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
