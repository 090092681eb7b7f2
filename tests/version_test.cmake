# SPDX-License-Identifier: MIT
# The version that CHANGELOG.md and the commit make, and its date
# (cmake/ZarnVersion.cmake),
# and the packages' changelogs made for it (packaging/changelog.cmake), over
# small changelogs of their own: each case runs in a cmake of its own, as
# the build and cpack run them, and its output is compared whole. And the
# project's CHANGELOG.md, whose every line must fit the Debian changelog.
#   cmake -DZARN_SOURCE_DIR=DIR -DZARN_WORK=DIR -DZARN_PART=version|changelog -P version_test.cmake
cmake_minimum_required(VERSION 3.25)

# One changelog case, in the cmake that runs it: the entries made, on
# standard error.
if(DEFINED ZARN_CASE_CHANGELOG)
    include("${ZARN_SOURCE_DIR}/packaging/changelog.cmake")
    zarn_changelog(FORMAT ${ZARN_CASE_FORMAT} CHANGELOG "${ZARN_CASE_CHANGELOG}" VERSION "${ZARN_CASE_VERSION}"
        RELEASE 1 MAINTAINER "M <m@example.org>" OUTPUT entries)
    message("${entries}")
    return()
endif()

set(failures 0)
# Runs a command; its output (standard output, then standard error) must be
# `expected` exactly, or, for a case that must fail, match "ERROR: regex"
# (no semicolon in either, for they stand in lists).
function(check name expected)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(APPEND out "${err}")
    if(expected MATCHES "^ERROR: (.*)")
        set(pattern "${CMAKE_MATCH_1}")
        # cmake wraps the lines of an error.
        string(REGEX REPLACE "[ \n]+" " " said "${out}")
        if(status EQUAL 0 OR NOT said MATCHES "${pattern}")
            message(SEND_ERROR "${name}: expected a failure saying '${pattern}', got status ${status}:\n${out}")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(NOT status EQUAL 0 OR NOT out STREQUAL expected)
        message(SEND_ERROR "${name}: status ${status}, expected\n[${expected}]\ngot\n[${out}]")
        math(EXPR failures "${failures} + 1")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# The changelogs: a release at the top; entries under Unreleased; the
# heading of Unreleased with a kind but no entry; no Unreleased at all;
# none released; a heading that is no version.
set(top "# Changelog\n\nSome words; a list:\n- not an entry\n\n")
set(log_released "${top}## Unreleased\n\n## 1.2.3 - 2026-12-21\n\n### Added\n- One thing.\n\n## 1.2.2 - 2024-02-29\n\n### Fixed\n- Older.\n")
set(log_unreleased "${top}## Unreleased\n\n### Fixed\n- A fix\n  that goes on.\n\n## [1.2.3] - 2026-12-21\n\n### Added\n- One thing.\n")
set(log_kind_only "${top}## Unreleased\n\n### Fixed\n\n## 1.2.3 - 2026-12-21\n\n### Added\n- One thing.\n")
set(log_no_heading "## 1.2.3 - 2026-12-21\n\n### Added\n- One thing.\n")
set(log_none_released "${top}## Unreleased\n\n- Something.\n")
set(log_bad_heading "## Unreleased\n\n- Something.\n\n## 1.2 - 2026-12-21\n\n- One thing.\n")
set(log_bad_date "## 1.2.3 - 2026-02-30\n\n- One thing.\n")

set(hash 0123456789abcdef0123456789abcdef01234567)
# How a tree knows its commit: filled in by git archive (at 23:59:59 and
# 00:00:00 UTC on 2026-12-25), as committed with no clone, as committed in
# a folder below the top of a clone, or as the top of a clone.
set(commit_archive_late "set(zarn_archived_commit \"${hash}\")\nset(zarn_archived_commit_time \"1798243199\")\n")
set(commit_archive_midnight "set(zarn_archived_commit \"${hash}\")\nset(zarn_archived_commit_time \"1798156800\")\n")
set(commit_committed "set(zarn_archived_commit \"\$Format:%H\$\")\nset(zarn_archived_commit_time \"\$Format:%ct\$\")\n")

if(ZARN_PART STREQUAL "version")
    find_program(GIT git)
    # name | changelog | commit | TZ | expected | its date (the manual page's)
    set(cases
        "release|released|archive_late|UTC|1.2.3|2026-12-21"
        "release, committed tree|released|committed|UTC|1.2.3|2026-12-21"
        "kind without entries|kind_only|archive_late|UTC|1.2.3|2026-12-21"
        "no Unreleased heading|no_heading|committed|UTC|1.2.3|2026-12-21"
        "unreleased, archive|unreleased|archive_late|UTC|1.2.3+git20261225.235959.0123456|2026-12-25"
        "unreleased, archive, east of UTC|unreleased|archive_late|Asia/Kolkata|1.2.3+git20261225.235959.0123456|2026-12-25"
        "unreleased, archive at midnight, west of UTC|unreleased|archive_midnight|America/Los_Angeles|1.2.3+git20261225.000000.0123456|2026-12-25"
        "unreleased, no commit known|unreleased|committed|UTC|1.2.3+dev|2026-12-21"
        "unreleased, below the top of a clone|unreleased|below_clone|UTC|1.2.3+dev|2026-12-21"
        "unreleased, top of a clone|unreleased|clone|Asia/Kolkata|1.2.3+git20261225.013000.CLONE|2026-12-25"
        "none released|none_released|committed|UTC|ERROR: no released version|ERROR: no released version"
        "heading that is no version|bad_heading|committed|UTC|ERROR: '## 1.2 - 2026-12-21' is neither|ERROR: is neither")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(GET fields 0 name)
        list(GET fields 1 log)
        list(GET fields 2 commit)
        list(GET fields 3 tz)
        list(GET fields 4 expected)
        list(GET fields 5 expected_date)
        string(MAKE_C_IDENTIFIER "${name}" dir)
        set(dir "${ZARN_WORK}/version/${dir}")
        file(REMOVE_RECURSE "${dir}")
        set(tree "${dir}")
        if(commit STREQUAL "below_clone")
            set(tree "${dir}/below")
        endif()
        file(WRITE "${tree}/CHANGELOG.md" "${log_${log}}")
        if(commit MATCHES "clone")
            file(WRITE "${tree}/cmake/ZarnCommit.cmake" "${commit_committed}")
            if(NOT GIT)
                message("${name}: git not found, not run")
                continue()
            endif()
            # A commit at 23:30 on the 24th, two hours west of UTC: the
            # 25th in UTC.
            set(env GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t
                GIT_COMMITTER_EMAIL=t@example.org GIT_AUTHOR_DATE=2026-12-24T23:30:00-02:00
                GIT_COMMITTER_DATE=2026-12-24T23:30:00-02:00)
            execute_process(COMMAND "${GIT}" init -q "${dir}" COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${GIT}" -C "${dir}" add -A COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${GIT}" -C "${dir}" commit -q -m c
                COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${GIT}" -C "${dir}" rev-parse HEAD
                OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
            string(SUBSTRING "${head}" 0 7 head)
            string(REPLACE "CLONE" "${head}" expected "${expected}")
        else()
            file(WRITE "${tree}/cmake/ZarnCommit.cmake" "${commit_${commit}}")
        endif()
        if(NOT expected MATCHES "^ERROR: ")
            string(APPEND expected "\n")
            string(APPEND expected_date "\n")
        endif()
        check("${name}" "${expected}" "${CMAKE_COMMAND}" -E env TZ=${tz}
            "${CMAKE_COMMAND}" -DZARN_SOURCE_DIR=${tree} -P "${ZARN_SOURCE_DIR}/cmake/ZarnVersion.cmake")
        check("${name}, its date" "${expected_date}" "${CMAKE_COMMAND}" -E env TZ=${tz}
            "${CMAKE_COMMAND}" -DZARN_SOURCE_DIR=${tree} -DZARN_PRINT=date
            -P "${ZARN_SOURCE_DIR}/cmake/ZarnVersion.cmake")
    endforeach()
elseif(ZARN_PART STREQUAL "changelog")
    # The entries expected, and the newline message() ends them with.
    set(deb_dev "zarn-starts (1.2.3+git20261225.235959.0123456) unstable; urgency=medium\n\n  * Fixed: A fix\n    that goes on.\n\n -- M <m@example.org>  Fri, 25 Dec 2026 00:00:00 +0000\n\n")
    set(deb_123 "zarn-starts (1.2.3) unstable; urgency=medium\n\n  * Added: One thing.\n\n -- M <m@example.org>  Mon, 21 Dec 2026 00:00:00 +0000\n")
    set(deb_122 "zarn-starts (1.2.2) unstable; urgency=medium\n\n  * Fixed: Older.\n\n -- M <m@example.org>  Thu, 29 Feb 2024 00:00:00 +0000\n")
    set(rpm_123 "* Mon Dec 21 2026 M <m@example.org> - 1.2.3-1\n- Added: One thing.\n")
    set(expect_deb_release "${deb_123}\n${deb_122}\n")
    set(expect_rpm_release "${rpm_123}\n* Thu Feb 29 2024 M <m@example.org> - 1.2.2-1\n- Fixed: Older.\n\n")
    set(expect_deb_dev "${deb_dev}${deb_123}\n")
    set(expect_rpm_dev "* Fri Dec 25 2026 M <m@example.org> - 1.2.3+git20261225.235959.0123456-1\n- Fixed: A fix\n  that goes on.\n\n${rpm_123}\n")
    # SOURCE_DATE_EPOCH is 23:59:59 UTC on the 24th, the 25th in TZ.
    set(expect_rpm_nodate "* Thu Dec 24 2026 M <m@example.org> - 1.2.3+dev-1\n- Fixed: A fix\n  that goes on.\n\n${rpm_123}\n")
    # name | format | changelog | version | expected: expect_NAME's text, or
    # "ERROR: " and what the failure says
    set(cases
        "release, Debian|debian|released|1.2.3|deb_release"
        "release, RPM|rpm|released|1.2.3|rpm_release"
        "development, Debian|debian|unreleased|1.2.3+git20261225.235959.0123456|deb_dev"
        "development, RPM|rpm|unreleased|1.2.3+git20261225.235959.0123456|rpm_dev"
        "development naming no commit, dated by SOURCE_DATE_EPOCH|rpm|unreleased|1.2.3+dev|rpm_nodate"
        "development after another release|debian|unreleased|1.2.2+git20261225.235959.0123456|ERROR: 1.2.2\\+git20261225.235959.0123456 follows 1.2.2, but the release under Unreleased is 1.2.3"
        "a version without a section|rpm|released|1.2.4|ERROR: no section for version 1.2.4"
        "a day that is none|debian|bad_date|1.2.3|ERROR: bad date 2026-02-30")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(GET fields 0 name)
        list(GET fields 1 format)
        list(GET fields 2 log)
        list(GET fields 3 version)
        list(GET fields 4 expected)
        if(NOT expected MATCHES "^ERROR: ")
            set(expected "${expect_${expected}}")
        endif()
        set(file "${ZARN_WORK}/changelog/${log}.md")
        file(WRITE "${file}" "${log_${log}}")
        check("${name}" "${expected}" "${CMAKE_COMMAND}" -E env TZ=Asia/Kolkata SOURCE_DATE_EPOCH=1798156799
            "${CMAKE_COMMAND}" -DZARN_SOURCE_DIR=${ZARN_SOURCE_DIR} -DZARN_CASE_CHANGELOG=${file}
            -DZARN_CASE_FORMAT=${format} -DZARN_CASE_VERSION=${version} -P "${CMAKE_CURRENT_LIST_FILE}")
    endforeach()
    # The project's own changelog, as the Debian package carries it with
    # the unreleased entries: lintian warns of a line longer than 80
    # columns, the signature lines aside.
    include("${ZARN_SOURCE_DIR}/cmake/ZarnVersion.cmake")
    include("${ZARN_SOURCE_DIR}/packaging/changelog.cmake")
    zarn_version("${ZARN_SOURCE_DIR}" version_now)
    zarn_changelog(FORMAT debian CHANGELOG "${ZARN_SOURCE_DIR}/CHANGELOG.md" VERSION "${version_now}"
        MAINTAINER "M <m@example.org>" OUTPUT entries)
    # One list item a line: a semicolon counts as the comma it is as long as.
    string(REPLACE ";" "," entries "${entries}")
    string(REPLACE "\n" ";" entry_lines "${entries}")
    foreach(line IN LISTS entry_lines)
        string(LENGTH "${line}" length)
        if(length GREATER 80 AND NOT line MATCHES "^ -- ")
            message(SEND_ERROR "CHANGELOG.md, as the Debian package holds it: ${length} columns, over 80: ${line}")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
    # Nor may a word come twice in a row (lintian's duplicate-word
    # warning), a line's end between them included.
    string(REGEX REPLACE "[ \t\n]+" ";" words "${entries}")
    set(previous "")
    foreach(word IN LISTS words)
        string(TOLOWER "${word}" word)
        if(word MATCHES "^[a-z0-9_]+$" AND word STREQUAL previous)
            message(SEND_ERROR "CHANGELOG.md, as the Debian package holds it: '${word} ${word}'")
            math(EXPR failures "${failures} + 1")
        endif()
        set(previous "${word}")
    endforeach()
    list(APPEND cases "the project's changelog")
else()
    message(FATAL_ERROR "give -DZARN_PART=version or changelog")
endif()
list(LENGTH cases count)
if(failures)
    message(FATAL_ERROR "${failures} of ${count} cases failed")
endif()
message("${count} cases passed")
