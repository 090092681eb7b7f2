# SPDX-License-Identifier: MIT
# Makes Debian's copyright file (machine-readable format) from LICENSE and the
# Debian changelog from CHANGELOG.md (Keep a Changelog form), gzipped as
# Debian wants it. Run by cpack for the Debian package only, in the tree it
# has staged (packaging/cpack_options.cmake.in sets the ZARN_ variables).
set(LICENSE "${ZARN_LICENSE}")
set(CHANGELOG "${ZARN_CHANGELOG}")
set(VERSION "${ZARN_VERSION}")
set(MAINTAINER "${ZARN_MAINTAINER}")
set(GZIP "${ZARN_GZIP}")
set(OUT "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${ZARN_DOC_DIR}")
file(MAKE_DIRECTORY "${OUT}")

# The licence text after its copyright line, each line indented, blank lines
# as " .".
file(STRINGS "${LICENSE}" license_lines)
set(body "")
set(started FALSE)
foreach(line IN LISTS license_lines)
    if(line MATCHES "^Permission is hereby granted")
        set(started TRUE)
    endif()
    if(NOT started)
        continue()
    endif()
    if(line STREQUAL "")
        string(APPEND body " .\n")
    else()
        string(APPEND body " ${line}\n")
    endif()
endforeach()
file(WRITE "${OUT}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zarn-starts

Files: *
Copyright: 2026 the zarn-starts developers
License: Expat

License: Expat
${body}")

# One changelog entry per "## [VERSION] - YYYY-MM-DD" section, its "- "
# items as "  * ", its "### Kind" headings as the items' first word.
file(STRINGS "${CHANGELOG}" lines)
set(entries "")
set(version "")
# "YYYY-MM-DD" as Debian's changelog dates are written (RFC 5322), at
# midnight UTC; the weekday by Zeller's congruence.
function(changelog_date iso out_var)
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
    set(${out_var} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

macro(close_entry)
    if(version)
        changelog_date("${date}" stamp)
        string(APPEND entries "zarn-starts (${version}) unstable; urgency=medium\n\n${items}\n -- ${MAINTAINER}  ${stamp}\n\n")
    endif()
endmacro()
foreach(line IN LISTS lines)
    if(line MATCHES "^## \\[([^]]+)\\] - ([0-9-]+)")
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
        string(APPEND items "  * ${kind}: ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  +(.*)")
        string(APPEND items "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
close_entry()
if(NOT entries MATCHES "\\(${VERSION}\\)")
    message(FATAL_ERROR "CHANGELOG.md has no section for version ${VERSION}")
endif()
string(REGEX REPLACE "\n\n$" "\n" entries "${entries}")
file(WRITE "${OUT}/changelog" "${entries}")
execute_process(COMMAND "${GZIP}" -9 -n -f "${OUT}/changelog" COMMAND_ERROR_IS_FATAL ANY)
