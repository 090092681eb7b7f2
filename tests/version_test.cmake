# SPDX-License-Identifier: MIT
# The version that CHANGELOG.md, the commit and its release tag make, its
# date and the commit's time (cmake/ZarnVersion.cmake), and the packages'
# changelogs made for it (packaging/changelog.cmake), over small changelogs
# and repositories of their own: each case runs in a cmake of its own, as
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
# none released; a heading that is no version; entries under Unreleased in
# each of Markdown's other list forms, and a rule there that is none.
set(top "# Changelog\n\nSome words; a list:\n- not an entry\n\n")
set(log_released "${top}## Unreleased\n\n## 1.2.3 - 2026-12-21\n\n### Added\n- One thing.\n\n## 1.2.2 - 2024-02-29\n\n### Fixed\n- Older.\n")
set(log_unreleased "${top}## Unreleased\n\n### Fixed\n- A fix\n  that goes on.\n\n## [1.2.3] - 2026-12-21\n\n### Added\n- One thing.\n")
set(log_kind_only "${top}## Unreleased\n\n### Fixed\n\n## 1.2.3 - 2026-12-21\n\n### Added\n- One thing.\n")
set(log_no_heading "## 1.2.3 - 2026-12-21\n\n### Added\n- One thing.\n")
set(log_none_released "${top}## Unreleased\n\n- Something.\n")
set(log_bad_heading "## Unreleased\n\n- Something.\n\n## 1.2 - 2026-12-21\n\n- One thing.\n")
set(log_bad_date "## 1.2.3 - 2026-02-30\n\n- One thing.\n")
set(log_star "## Unreleased\n\n* Star.\n\n## 1.2.3 - 2026-12-21\n\n- One thing.\n")
set(log_plus "## Unreleased\n\n+ Plus.\n\n## 1.2.3 - 2026-12-21\n\n- One thing.\n")
set(log_ordered "## Unreleased\n\n1. First.\n\n## 1.2.3 - 2026-12-21\n\n- One thing.\n")
set(log_ordered_paren "## Unreleased\n\n12) Twelfth.\n\n## 1.2.3 - 2026-12-21\n\n- One thing.\n")
set(log_rule "## Unreleased\n\n* * *\n\n## 1.2.3 - 2026-12-21\n\n- One thing.\n")
set(log_forms "## Unreleased\n\n### Fixed\n* Star.\n+ Plus\n  goes on.\n1. First.\n2) Second.\n* * *\n\n## 1.2.3 - 2026-12-21\n\n### Added\n- One thing.\n")

set(hash 0123456789abcdef0123456789abcdef01234567)
# How a tree knows its commit: filled in by git archive at the tag of the
# newest release, 4 commits after it (at 23:59:59 and at 00:00:00 UTC on
# 2026-12-25), with no tag behind it, or 7 commits after an older release's
# tag; as committed with no clone, as committed in a folder below the top
# of a clone. The tops of clones are made below.
function(archived out time describe)
    set(${out} "set(zarn_archived_commit \"${hash}\")\nset(zarn_archived_commit_time \"${time}\")\nset(zarn_archived_describe \"${describe}\")\n" PARENT_SCOPE)
endfunction()
archived(commit_archive_tagged 1798243199 "v1.2.3")
archived(commit_archive_after 1798243199 "v1.2.3-4-g${hash}")
archived(commit_archive_midnight 1798156800 "v1.2.3-4-g${hash}")
archived(commit_archive_untagged 1798243199 "")
archived(commit_archive_older_tag 1798243199 "v1.2.2-7-g${hash}")
set(commit_committed "set(zarn_archived_commit \"\$Format:%H\$\")\nset(zarn_archived_commit_time \"\$Format:%ct\$\")\nset(zarn_archived_describe \"\$Format:%(describe)\$\")\n")
set(commit_below_clone "${commit_committed}")

# The version, its date and its time of the tree at dir, each printed by a
# cmake of its own in TZ tz, as the build and the scripts ask for them;
# `expected` is the three, "|" between them.
function(check_version name dir tz expected)
    string(REPLACE "|" ";" fields "${expected}")
    set(what 0)
    foreach(print IN ITEMS version date epoch)
        list(GET fields ${what} want)
        math(EXPR what "${what} + 1")
        if(NOT want MATCHES "^ERROR: ")
            string(APPEND want "\n")
        endif()
        check("${name}, ${print}" "${want}" "${CMAKE_COMMAND}" -E env TZ=${tz} ${ARGN}
            "${CMAKE_COMMAND}" -DZARN_SOURCE_DIR=${dir} -DZARN_PRINT=${print}
            -P "${ZARN_SOURCE_DIR}/cmake/ZarnVersion.cmake")
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

if(ZARN_PART STREQUAL "version")
    set(dev "1.2.3+git4.20261225.235959.0123456|2026-12-25|1798243199")
    set(dev0 "1.2.3+git0.20261225.235959.0123456|2026-12-25|1798243199")
    set(unknown "1.2.3+dev|2026-12-21|ERROR: no commit known to take the time of")
    # name | changelog | commit | TZ | the version, its date, the commit's time
    set(cases
        "release commit|released|archive_tagged|UTC|1.2.3|2026-12-21|1798243199"
        "after the release commit, with no entry|released|archive_after|UTC|${dev}"
        "release heading, no tag|released|archive_untagged|UTC|${dev0}"
        "release heading, an older release's tag|released|archive_older_tag|UTC|${dev0}"
        "at the tag, with entries under Unreleased|unreleased|archive_tagged|UTC|${dev0}"
        "at the tag, a kind but no entry|kind_only|archive_tagged|UTC|1.2.3|2026-12-21|1798243199"
        "at the tag, no Unreleased heading|no_heading|archive_tagged|UTC|1.2.3|2026-12-21|1798243199"
        "at the tag, a rule under Unreleased|rule|archive_tagged|UTC|1.2.3|2026-12-21|1798243199"
        "at the tag, a '* ' entry|star|archive_tagged|UTC|${dev0}"
        "at the tag, a '+ ' entry|plus|archive_tagged|UTC|${dev0}"
        "at the tag, a '1. ' entry|ordered|archive_tagged|UTC|${dev0}"
        "at the tag, a '12) ' entry|ordered_paren|archive_tagged|UTC|${dev0}"
        "unreleased, east of UTC|unreleased|archive_after|Asia/Kolkata|${dev}"
        "unreleased, at midnight, west of UTC|unreleased|archive_midnight|America/Los_Angeles|1.2.3+git4.20261225.000000.0123456|2026-12-25|1798156800"
        "release, no commit known|released|committed|UTC|${unknown}"
        "unreleased, no commit known|unreleased|committed|UTC|${unknown}"
        "unreleased, below the top of a clone|unreleased|below_clone|UTC|${unknown}"
        "none released|none_released|committed|UTC|ERROR: no released version|ERROR: no released version|ERROR: no released version"
        "heading that is no version|bad_heading|committed|UTC|ERROR: '## 1.2 - 2026-12-21' is neither|ERROR: is neither|ERROR: is neither")
    find_program(GIT git)
    # Git with nothing of the running user's configuration, but an identity.
    set(home "${ZARN_WORK}/version/home")
    file(REMOVE_RECURSE "${home}")
    set(plain HOME=${home} GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=${home}/plain.gitconfig
        GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.org)
    file(WRITE "${home}/plain.gitconfig" "")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(GET fields 0 name)
        list(GET fields 1 log)
        list(GET fields 2 commit)
        list(GET fields 3 tz)
        list(SUBLIST fields 4 3 expected)
        list(JOIN expected "|" expected)
        string(MAKE_C_IDENTIFIER "${name}" dir)
        set(dir "${ZARN_WORK}/version/${dir}")
        file(REMOVE_RECURSE "${dir}")
        set(tree "${dir}")
        if(commit STREQUAL "below_clone")
            # The clone that holds the tree is not the tree's.
            set(tree "${dir}/below")
            if(NOT GIT)
                message("${name}: git not found, not run")
                continue()
            endif()
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${plain} "${GIT}" init -q "${dir}" COMMAND_ERROR_IS_FATAL ANY)
        endif()
        file(WRITE "${tree}/CHANGELOG.md" "${log_${log}}")
        file(WRITE "${tree}/cmake/ZarnCommit.cmake" "${commit_${commit}}")
        if(commit STREQUAL "below_clone")
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${plain} "${GIT}" -C "${dir}" add -A COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${plain} "${GIT}" -C "${dir}" commit -q -m c
                COMMAND_ERROR_IS_FATAL ANY)
        endif()
        check_version("${name}" "${tree}" ${tz} "${expected}")
    endforeach()

    # The tops of clones, one history: the release commit, tagged v1.2.3;
    # a commit after it that adds no entry; two commits made in one second,
    # as a rebase makes them; and one signed. Each checked out in turn, its
    # version must be what its git archive says, inside a repository of its
    # own, and under a maker's configuration that changes what git log
    # prints; and the versions must sort in the order of the commits for
    # dpkg and for rpm.
    if(NOT GIT)
        message("the clones: git not found, not run")
        list(APPEND cases "the clones")
    else()
        find_program(DPKG dpkg)
        find_program(RPM rpm)
        set(repo "${ZARN_WORK}/version/clone")
        file(REMOVE_RECURSE "${repo}")
        # A gpg that signs anything and says, when asked to check, what a
        # real one would, on its status line and standard error.
        file(WRITE "${home}/gpg" "#!/bin/sh
for argument; do
    case $argument in
        -bsau) cat > /dev/null
               echo '[GNUPG:] SIG_CREATED D 1 8 00 1798243199 0123456789ABCDEF' >&2
               printf -- '-----BEGIN PGP SIGNATURE-----\\n\\nZmFrZQ==\\n-----END PGP SIGNATURE-----\\n'
               exit 0 ;;
        --verify) echo '[GNUPG:] GOODSIG 0123456789ABCDEF t <t@example.org>'
                  echo 'gpg: Signature made Fri Dec 25 23:59:59 2026 UTC' >&2
                  echo 'gpg: Good signature from \"t <t@example.org>\" [ultimate]' >&2
                  exit 0 ;;
    esac
done
exit 2
")
        file(CHMOD "${home}/gpg" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        # The configurations of makers who sign, or format git log their way.
        file(WRITE "${home}/signing.gitconfig" "[log]\n\tshowSignature = true\n\tdate = relative\n\tdecorate = full\n[gpg]\n\tprogram = ${home}/gpg\n[format]\n\tpretty = fuller\n[core]\n\tabbrev = 12\n[color]\n\tui = always\n")
        file(WRITE "${home}/no-gpg.gitconfig" "[log]\n\tshowSignature = true\n[gpg]\n\tprogram = ${home}/absent-gpg\n")
        function(git)
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${plain} ${commit_env} "${GIT}" -C "${repo}" ${ARGN}
                OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
            set(git_out "${out}" PARENT_SCOPE)
        endfunction()
        file(MAKE_DIRECTORY "${repo}")
        git(init -q)
        file(MAKE_DIRECTORY "${repo}/cmake")
        # cmake/ZarnCommit.cmake as committed, which git archive fills in. In
        # a tree of the source tarball that file is filled in already, so the
        # test holds the committed form itself, and checks it against the
        # file wherever the file is still that form.
        set(committed_commit_file [=[# SPDX-License-Identifier: MIT
# The commit a tree made by `git archive` comes from: git fills these in as
# it writes the archive (export-subst, .gitattributes): its hash, its
# committer's time (seconds since 1970) and the release tag nearest it, as
# `git describe` names it (vX.Y.Z, or vX.Y.Z-N-gHASH N commits after it;
# empty where the repository has no such tag). In a clone they stay as
# committed, and cmake/ZarnVersion.cmake asks git the same questions.
set(zarn_archived_commit "$Format:%H$")
set(zarn_archived_commit_time "$Format:%ct$")
set(zarn_archived_describe "$Format:%(describe:tags=true,abbrev=40,match=v[0-9]*.[0-9]*.[0-9]*,exclude=*-*)$")
]=])
        file(READ "${ZARN_SOURCE_DIR}/cmake/ZarnCommit.cmake" source_commit_file)
        string(FIND "${source_commit_file}" "$Format:%H$" unfilled)
        if(unfilled GREATER_EQUAL 0 AND NOT source_commit_file STREQUAL committed_commit_file)
            message(FATAL_ERROR "cmake/ZarnCommit.cmake is not the form this test holds of it: "
                                "write the test's copy (committed_commit_file) anew")
        endif()
        file(WRITE "${repo}/cmake/ZarnCommit.cmake" "${committed_commit_file}")
        file(WRITE "${repo}/.gitattributes" "cmake/ZarnCommit.cmake export-subst\n")
        file(WRITE "${repo}/CHANGELOG.md" "${log_released}")
        file(WRITE "${repo}/README" "one\n")
        # commit(name date): a commit at that time (its author's and its
        # committer's), its hash in hash_NAME.
        macro(commit name date)
            set(commit_env GIT_AUTHOR_DATE=${date} GIT_COMMITTER_DATE=${date})
            git(add -A)
            git(commit -q ${ARGN} -m ${name})
            git(rev-parse HEAD)
            set(hash_${name} "${git_out}")
            string(SUBSTRING "${git_out}" 0 7 short_${name})
            set(commit_env "")
        endmacro()
        commit(release 2026-12-21T10:00:00Z)
        git(tag v1.2.3)
        file(WRITE "${repo}/README" "two\n")
        commit(after 2026-12-24T23:30:00-02:00)
        file(WRITE "${repo}/README" "three\n")
        commit(first 2026-12-25T12:00:00Z)
        # The second of the pair, again until its hash sorts before the
        # first's where the time alone would decide, as dpkg compares the
        # old form: only the count then keeps them in order.
        foreach(attempt RANGE 1 16)
            file(WRITE "${repo}/README" "four ${attempt}\n")
            commit(second 2026-12-25T12:00:00Z)
            if(NOT DPKG)
                break()
            endif()
            execute_process(COMMAND "${DPKG}" --compare-versions "1.2.3+git20261225.120000.${short_second}"
                lt "1.2.3+git20261225.120000.${short_first}" RESULT_VARIABLE later)
            if(later EQUAL 0)
                break()
            endif()
            git(reset -q --hard HEAD~1)
        endforeach()
        file(WRITE "${repo}/README" "five\n")
        set(plain_signing ${plain})
        list(TRANSFORM plain REPLACE "^GIT_CONFIG_GLOBAL=.*" "GIT_CONFIG_GLOBAL=${home}/signing.gitconfig")
        commit(signed 2026-12-26T08:00:00Z -S)
        set(plain ${plain_signing})
        # The fixture shows the fault: under that configuration git log's
        # time is not a number.
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env HOME=${home} GIT_CONFIG_GLOBAL=${home}/signing.gitconfig
            "${GIT}" -C "${repo}" log -1 --format=%ct OUTPUT_VARIABLE said ERROR_QUIET)
        if(said MATCHES "^[0-9]+\n$")
            message(SEND_ERROR "the signed commit: git log under log.showSignature printed only its time: ${said}")
            math(EXPR failures "${failures} + 1")
        endif()

        # name | commit | the maker's git configuration | the version, its date, its time
        set(clones
            "the release commit|release|plain|1.2.3|2026-12-21|1797847200"
            "a commit after it, with no entry|after|plain|1.2.3+git1.20261225.013000.${short_after}|2026-12-25|1798162200"
            "the first of two in one second|first|plain|1.2.3+git2.20261225.120000.${short_first}|2026-12-25|1798200000"
            "the second of two in one second|second|plain|1.2.3+git3.20261225.120000.${short_second}|2026-12-25|1798200000"
            "a signed commit|signed|plain|1.2.3+git4.20261226.080000.${short_signed}|2026-12-26|1798272000"
            "a signed commit, log.showSignature and a gpg|signed|signing|1.2.3+git4.20261226.080000.${short_signed}|2026-12-26|1798272000"
            "a signed commit, log.showSignature and no gpg|signed|no-gpg|1.2.3+git4.20261226.080000.${short_signed}|2026-12-26|1798272000"
            "the release commit, log.showSignature and a gpg|release|signing|1.2.3|2026-12-21|1797847200")
        set(versions "")
        foreach(clone IN LISTS clones)
            string(REPLACE "|" ";" fields "${clone}")
            list(GET fields 0 name)
            list(GET fields 1 commit)
            list(GET fields 2 config)
            list(SUBLIST fields 3 3 expected)
            list(GET expected 0 version)
            list(JOIN expected "|" expected)
            git(checkout -q --detach ${hash_${commit}})
            set(maker HOME=${home} GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=${home}/${config}.gitconfig)
            check_version("${name}, the clone" "${repo}" America/Los_Angeles "${expected}" ${maker})
            if(config STREQUAL "plain" AND NOT commit STREQUAL "signed")
                list(APPEND versions "${version}")
            endif()
            # Its git archive, unpacked inside a repository that is not its
            # own (whose only commit is of 2001), and built with GIT_DIR
            # naming that repository.
            set(outer "${ZARN_WORK}/version/outer-${commit}-${config}")
            file(REMOVE_RECURSE "${outer}")
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${plain} "${GIT}" init -q "${outer}" COMMAND_ERROR_IS_FATAL ANY)
            file(WRITE "${outer}/old" "old\n")
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${plain} GIT_AUTHOR_DATE=2001-01-01T00:00:00Z
                GIT_COMMITTER_DATE=2001-01-01T00:00:00Z "${GIT}" -C "${outer}" add -A COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${plain} GIT_AUTHOR_DATE=2001-01-01T00:00:00Z
                GIT_COMMITTER_DATE=2001-01-01T00:00:00Z "${GIT}" -C "${outer}" commit -q -m old COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${maker} "${GIT}" -C "${repo}" archive --format=tar
                --prefix=archived/ HEAD COMMAND tar -xf - -C "${outer}" COMMAND_ERROR_IS_FATAL ANY)
            check_version("${name}, its archive in another repository" "${outer}/archived" Asia/Kolkata
                "${expected}" ${maker} GIT_DIR=${outer}/.git)
        endforeach()
        list(APPEND cases ${clones})

        # Successive commits sort in their order, the release first and the
        # next release after them all, for dpkg and for rpm.
        list(APPEND versions 1.2.4)
        list(LENGTH versions count)
        math(EXPR last "${count} - 2")
        foreach(index RANGE 0 ${last})
            math(EXPR next "${index} + 1")
            list(GET versions ${index} older)
            list(GET versions ${next} newer)
            if(DPKG)
                execute_process(COMMAND "${DPKG}" --compare-versions "${older}" lt "${newer}" RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                    message(SEND_ERROR "dpkg does not sort ${older} before ${newer}")
                    math(EXPR failures "${failures} + 1")
                endif()
            else()
                message("dpkg not found: ${older} before ${newer} not checked for dpkg")
            endif()
            if(RPM)
                execute_process(COMMAND "${RPM}" --eval "%{lua: print(rpm.vercmp('${older}', '${newer}'))}"
                    OUTPUT_VARIABLE order OUTPUT_STRIP_TRAILING_WHITESPACE)
                if(NOT order STREQUAL "-1")
                    message(SEND_ERROR "rpm does not sort ${older} before ${newer}: vercmp says '${order}'")
                    math(EXPR failures "${failures} + 1")
                endif()
            else()
                message("rpm not found: ${older} before ${newer} not checked for rpm")
            endif()
        endforeach()
        list(JOIN versions " < " said)
        message("in the order of the commits: ${said}")
        list(APPEND cases "their order")
    endif()
elseif(ZARN_PART STREQUAL "changelog")
    # The entries expected, and the newline message() ends them with.
    set(deb_dev "zarn-starts (1.2.3+git4.20261225.235959.0123456) unstable; urgency=medium\n\n  * Fixed: A fix\n    that goes on.\n\n -- M <m@example.org>  Fri, 25 Dec 2026 00:00:00 +0000\n\n")
    set(deb_123 "zarn-starts (1.2.3) unstable; urgency=medium\n\n  * Added: One thing.\n\n -- M <m@example.org>  Mon, 21 Dec 2026 00:00:00 +0000\n")
    set(deb_122 "zarn-starts (1.2.2) unstable; urgency=medium\n\n  * Fixed: Older.\n\n -- M <m@example.org>  Thu, 29 Feb 2024 00:00:00 +0000\n")
    set(rpm_123 "* Mon Dec 21 2026 M <m@example.org> - 1.2.3-1\n- Added: One thing.\n")
    set(expect_deb_release "${deb_123}\n${deb_122}\n")
    set(expect_rpm_release "${rpm_123}\n* Thu Feb 29 2024 M <m@example.org> - 1.2.2-1\n- Fixed: Older.\n\n")
    set(expect_deb_dev "${deb_dev}${deb_123}\n")
    set(expect_rpm_dev "* Fri Dec 25 2026 M <m@example.org> - 1.2.3+git4.20261225.235959.0123456-1\n- Fixed: A fix\n  that goes on.\n\n${rpm_123}\n")
    # Entries in every list form, and a development version with none.
    set(expect_rpm_forms "* Fri Dec 25 2026 M <m@example.org> - 1.2.3+git4.20261225.235959.0123456-1\n- Fixed: Star.\n- Fixed: Plus\n  goes on.\n- Fixed: First.\n- Fixed: Second.\n\n${rpm_123}\n")
    set(expect_deb_no_entry "zarn-starts (1.2.3+git1.20261225.235959.0123456) unstable; urgency=medium\n\n  * A development version after 1.2.3, with no entry of its own.\n\n -- M <m@example.org>  Fri, 25 Dec 2026 00:00:00 +0000\n\n${expect_deb_release}")
    # SOURCE_DATE_EPOCH is 23:59:59 UTC on the 24th, the 25th in TZ.
    set(expect_rpm_nodate "* Thu Dec 24 2026 M <m@example.org> - 1.2.3+dev-1\n- Fixed: A fix\n  that goes on.\n\n${rpm_123}\n")
    # name | format | changelog | version | expected: expect_NAME's text, or
    # "ERROR: " and what the failure says
    set(cases
        "release, Debian|debian|released|1.2.3|deb_release"
        "release, RPM|rpm|released|1.2.3|rpm_release"
        "development, Debian|debian|unreleased|1.2.3+git4.20261225.235959.0123456|deb_dev"
        "development, RPM|rpm|unreleased|1.2.3+git4.20261225.235959.0123456|rpm_dev"
        "development naming no commit, dated by SOURCE_DATE_EPOCH|rpm|unreleased|1.2.3+dev|rpm_nodate"
        "development after another release|debian|unreleased|1.2.2+git4.20261225.235959.0123456|ERROR: 1.2.2\\+git4.20261225.235959.0123456 follows 1.2.2, but the release under Unreleased is 1.2.3"
        "entries in every list form, RPM|rpm|forms|1.2.3+git4.20261225.235959.0123456|rpm_forms"
        "a development version with no entry, Debian|debian|released|1.2.3+git1.20261225.235959.0123456|deb_no_entry"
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
