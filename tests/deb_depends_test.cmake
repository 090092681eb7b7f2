# SPDX-License-Identifier: MIT
# The Debian package's Depends, made by cpack in the tree ZARN_BUILD: with
# PATH as it is (dpkg-shlibdeps works it out), and with a PATH that lacks
# dpkg-shlibdeps, where cpack says so and reads it from the program
# (packaging/libc_depends.cmake). Either way the package depends on the C
# library, and on exactly what the program asks of it; never on nothing.
#   cmake -DZARN_BUILD=TREE -DZARN_SOURCE_DIR=DIR -DZARN_READELF=readelf -DZARN_WORK=DIR
#         -P deb_depends_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${ZARN_WORK}")
file(MAKE_DIRECTORY "${ZARN_WORK}")
find_program(dpkg_deb dpkg-deb REQUIRED)
set(failures 0)

# What the program asks for, read as the cross packages read it.
execute_process(COMMAND "${CMAKE_COMMAND}" "-DZARN_PROGRAM=${ZARN_BUILD}/zarn-starts"
        "-DZARN_READELF=${ZARN_READELF}" -P "${ZARN_SOURCE_DIR}/packaging/libc_depends.cmake"
    RESULT_VARIABLE status ERROR_VARIABLE asked ERROR_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT asked MATCHES "^libc6 \\(>= [0-9]+\\.[0-9.]+\\)")
    message(FATAL_ERROR "libc_depends.cmake read '${asked}' (status ${status}) from ${ZARN_BUILD}/zarn-starts")
endif()

# PATH without dpkg-shlibdeps: each folder of PATH that holds it stands in
# as a folder of links to everything else it holds.
string(REPLACE ":" ";" folders "$ENV{PATH}")
set(without "")
set(removed FALSE)
set(index 0)
foreach(folder IN LISTS folders)
    if(EXISTS "${folder}/dpkg-shlibdeps")
        math(EXPR index "${index} + 1")
        set(mirror "${ZARN_WORK}/path-${index}")
        file(MAKE_DIRECTORY "${mirror}")
        # By the shell: a CMake list of the names would not hold "[" whole.
        execute_process(COMMAND sh -c [[
            for entry in "$1"/*; do
                name=${entry##*/}
                [ "$name" = dpkg-shlibdeps ] || ln -s "$entry" "$2/$name" || exit 1
            done]] sh "${folder}" "${mirror}" COMMAND_ERROR_IS_FATAL ANY)
        set(folder "${mirror}")
        set(removed TRUE)
    endif()
    string(APPEND without "${without_separator}${folder}")
    set(without_separator ":")
endforeach()

# Each case: its name, its PATH, and whether cpack must say that it reads
# the program.
if(removed)
    set(cases "with-dpkg-shlibdeps|$ENV{PATH}|no" "without-dpkg-shlibdeps|${without}|yes")
else()
    message(STATUS "dpkg-shlibdeps is in no folder of PATH: only the case without it runs")
    set(cases "without-dpkg-shlibdeps|$ENV{PATH}|yes")
endif()
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 path)
    list(GET case 2 says)
    execute_process(COMMAND env "PATH=${path}" cpack -G DEB --config "${ZARN_BUILD}/CPackConfig.cmake"
            -B "${ZARN_WORK}/${name}"
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "${name}: cpack ended with status ${status}:\n${out}${err}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    string(FIND "${out}${err}" "dpkg-shlibdeps is not on PATH" at)
    if(says STREQUAL "yes" AND at EQUAL -1)
        message(SEND_ERROR "${name}: cpack did not say that dpkg-shlibdeps is not on PATH:\n${out}${err}")
        math(EXPR failures "${failures} + 1")
    elseif(says STREQUAL "no" AND NOT at EQUAL -1)
        message(SEND_ERROR "${name}: cpack said that dpkg-shlibdeps is not on PATH, which it is")
        math(EXPR failures "${failures} + 1")
    endif()
    file(GLOB debs "${ZARN_WORK}/${name}/*.deb")
    list(LENGTH debs count)
    if(NOT count EQUAL 1)
        message(SEND_ERROR "${name}: cpack made ${count} .deb files, not one: ${debs}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    execute_process(COMMAND "${dpkg_deb}" --field "${debs}" Depends
        OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT depends STREQUAL asked)
        message(SEND_ERROR "${name}: the package depends on '${depends}', not '${asked}'")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} Depends check(s) failed")
endif()
message(STATUS "the package depends on '${asked}', with dpkg-shlibdeps and without it")
