# SPDX-License-Identifier: MIT
# Makes Debian's copyright file (machine-readable format) from LICENSE and the
# Debian changelog from CHANGELOG.md (Keep a Changelog form), gzipped as
# Debian wants it: cmake -DLICENSE=... -DCHANGELOG=... -DVERSION=...
# -DMAINTAINER=... -DGZIP=... -DOUT=... -P debian_docs.cmake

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
macro(close_entry)
    if(version)
        execute_process(COMMAND date -u -R -d "${date} 00:00:00"
            OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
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
