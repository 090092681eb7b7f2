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

# The Debian changelog, from CHANGELOG.md as the RPM package's is.
include("${CMAKE_CURRENT_LIST_DIR}/changelog.cmake")
zarn_changelog(FORMAT debian CHANGELOG "${CHANGELOG}" VERSION "${VERSION}" MAINTAINER "${MAINTAINER}"
    OUTPUT entries)
file(WRITE "${OUT}/changelog" "${entries}")
execute_process(COMMAND "${GZIP}" -9 -n -f "${OUT}/changelog" COMMAND_ERROR_IS_FATAL ANY)
