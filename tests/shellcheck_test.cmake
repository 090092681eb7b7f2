# SPDX-License-Identifier: MIT
# .ci/shellcheck in a repository of the test's own: it finds the shell
# scripts git knows, by their first line or their "# shellcheck shell="
# line, and no other file; a clean set passes, and one finding fails the
# run, named with its place and code, while a finding disabled on its line
# is none.
#   cmake -DZARN_SOURCE_DIR=DIR -DZARN_WORK_DIR=DIR -DZARN_GIT=GIT -P tests/shellcheck_test.cmake
cmake_minimum_required(VERSION 3.25)
set(repo "${ZARN_WORK_DIR}/repo")
file(REMOVE_RECURSE "${repo}")
file(MAKE_DIRECTORY "${repo}/.ci")
file(COPY "${ZARN_SOURCE_DIR}/.ci/shellcheck" DESTINATION "${repo}/.ci")

function(git)
    execute_process(COMMAND "${ZARN_GIT}" -C "${repo}" ${ARGN} RESULT_VARIABLE failed ERROR_VARIABLE said)
    if(failed)
        message(FATAL_ERROR "git ${ARGN}: ${said}")
    endif()
endfunction()
# Runs the check with ARGN; sets status and output in the caller.
function(check)
    execute_process(COMMAND "${repo}/.ci/shellcheck" ${ARGN} RESULT_VARIABLE status
        OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
    set(status "${status}" PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()
function(expect_status want)
    if(NOT status STREQUAL "${want}")
        message(FATAL_ERROR "status ${status}, not ${want}, with: ${output}")
    endif()
endfunction()
function(expect_line line)
    string(FIND "\n${output}" "\n${line}\n" at)
    if(at LESS 0)
        message(FATAL_ERROR "no line '${line}' in: ${output}")
    endif()
endfunction()

# Each case: a path, whether it is a script, and its text (no semicolon:
# it would split the case).
set(posix "#!/bin/sh\necho \"$1\"\n")
set(env_bash "#!/usr/bin/env bash\nwords=(\"$@\")\nprintf '%s\\n' \"\${words[@]}\"\n")
set(spaced_dash "#! /bin/dash\nexit 0\n")
set(sourced "# SPDX-License-Identifier: MIT\n# shellcheck shell=bash\nsay() {\n    echo \"$1\"\n}\n")
set(python "#!/usr/bin/env python3\nprint('#!/bin/sh')\n")
set(bashful "#!/usr/bin/env bashful\necho $1\n")
set(prose "# shellcheck is run over every script\necho $1\n")
set(late_shebang "\n#!/bin/sh\necho $1\n")
set(cases
    "a/posix|yes|${posix}"
    "a/env-bash|yes|${env_bash}"
    "a/spaced-dash|yes|${spaced_dash}"
    "lib/sourced.bash|yes|${sourced}"
    "tool.py|no|${python}"
    "a/bashful|no|${bashful}"
    "notes.txt|no|${prose}"
    "late|no|${late_shebang}")
set(listed .ci/shellcheck)
foreach(case IN LISTS cases)
    string(REGEX MATCH "^([^|]+)\\|([a-z]+)\\|(.*)$" parts "${case}")
    file(WRITE "${repo}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_3}")
    if(CMAKE_MATCH_2 STREQUAL "yes")
        list(APPEND listed "${CMAKE_MATCH_1}")
    endif()
endforeach()
# A script git does not know is none of the repository's.
file(WRITE "${repo}/untracked" "#!/bin/sh\necho $1\n")
git(init -q)
git(add .ci a lib tool.py notes.txt late)

# git's order, which is the names' bytes.
list(SORT listed)
string(REPLACE ";" "\n" want "${listed}")
check(--list)
expect_status(0)
if(NOT output STREQUAL "${want}\n")
    message(FATAL_ERROR "listed:\n${output}\nnot:\n${want}\n")
endif()

check()
expect_status(0)
expect_line("shellcheck: a/posix: 0 findings")
expect_line("shellcheck: lib/sourced.bash: 0 findings")
expect_line("shellcheck: 5 scripts, 0 findings")

# One finding, and one the script keeps, disabled on its line.
file(WRITE "${repo}/b/faulty" "#!/bin/sh\necho $1\n")
file(WRITE "${repo}/b/kept" "#!/bin/sh\n# shellcheck disable=SC2086 # split on purpose\necho $1\n")
git(add b)
check()
expect_status(1)
expect_line("b/faulty:2:6: note: Double quote to prevent globbing and word splitting. [SC2086]")
expect_line("shellcheck: b/faulty: 1 finding")
expect_line("shellcheck: b/kept: 0 findings")
expect_line("shellcheck: 7 scripts, 1 findings")
