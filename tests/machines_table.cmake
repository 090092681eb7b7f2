# SPDX-License-Identifier: MIT
# The reader of the table of machines (cmake/ZarnMachines.cmake), as the
# scripts ask it: the table as it is prints one line per row, each cell by
# its column's name; a table with a row gone wrong stops the reader, naming
# the table's file and that row's line.
#   cmake -DZARN_SOURCE_DIR=DIR -DZARN_WORK_DIR=DIR -P tests/machines_table.cmake
cmake_minimum_required(VERSION 3.25)
set(reader "${ZARN_SOURCE_DIR}/cmake/ZarnMachines.cmake")
set(table "${ZARN_SOURCE_DIR}/cmake/machines.txt")
file(READ "${table}" text)
file(MAKE_DIRECTORY "${ZARN_WORK_DIR}")

# The line number of the first line of the table that begins with PREFIX.
function(line_of prefix out_var)
    string(FIND "${text}" "\n${prefix}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${table}: no line begins with '${prefix}'")
    endif()
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines count)
    math(EXPR line "${count} + 2")
    set(${out_var} ${line} PARENT_SCOPE)
endfunction()

# The table as it is: every row printed, none of them a comment, in the
# table's order, each field COLUMN=VALUE.
execute_process(COMMAND ${CMAKE_COMMAND} -DZARN_TABLE=print -P "${reader}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE printed ERROR_VARIABLE said)
if(failed)
    message(FATAL_ERROR "the reader refuses cmake/machines.txt: ${said}")
endif()
string(REGEX MATCHALL "\n[^#\n:][^\n]*" rows "\n${text}")
list(LENGTH rows row_count)
string(REGEX MATCHALL "[^\n]+" lines "${printed}")
list(LENGTH lines line_count)
if(NOT line_count EQUAL row_count)
    message(FATAL_ERROR "${line_count} lines printed for the table's ${row_count} rows")
endif()
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(machine|macos|windows|toolchain)( [a-z]+=[^ =]*[^ ]*)+$")
        message(FATAL_ERROR "printed: not KIND COLUMN=VALUE ...: ${line}")
    endif()
endforeach()
list(GET lines 0 first)
line_of("x86_64 " x86_64_line)
string(REGEX REPLACE "[ \t]+" ";" cells "${first}")
list(GET cells 1 name_field)
if(NOT name_field STREQUAL "name=x86_64" OR NOT first MATCHES "^machine .* multiarch=x86_64-linux-gnu ")
    message(FATAL_ERROR "the first row printed is not x86_64's: ${first}")
endif()
string(REGEX MATCH "\ntoolchain name=gcc version=[0-9]+\n" gcc "\n${printed}")
if(NOT gcc)
    message(FATAL_ERROR "no toolchain line for gcc in: ${printed}")
endif()

# The rows gone wrong: each case is a row of the table as it is (its first
# words), what it becomes, and the words the reader must stop with after
# FILE:LINE of that row.
set(cases
    "x86_64 |qemu64\n|qemu64 extra\n|11 cells, not 10"
    "i686 | pentium2\n|\n|9 cells, not 10"
    "s390x |deb,rpm,static|deb,zip|packages 'deb,zip': each is deb, rpm or static"
    "mips |static         static|static         dynamic|libgcc 'dynamic': static or shared"
    "armel |arm-linux-gnueabi       armv5te|arm-linux-gnueabihf     armv5te|a second row of multiarch arm-linux-gnueabihf"
    "mips |mips     mips-linux-gnu|mipsel   mips-linux-gnu|a second row of machine mipsel"
    "#:systems|#:systems|#:system|no part of the table is called '#:system'"
    "arm64 |yes    macos|yes|6 cells, not 7"
    "x86_64     windows|windows |mac |system 'mac': macos or windows"
    "llvm |14|14 15|3 cells, not 2"
    "riscv64 |zbs=false|zbs=false*|a cell holds more than letters")
set(number 0)
foreach(case IN LISTS cases)
    math(EXPR number "${number} + 1")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 prefix)
    list(GET parts 1 old)
    list(GET parts 2 new)
    list(GET parts 3 words)
    line_of("${prefix}" line)
    # The change, made in that row alone.
    string(REGEX MATCH "\n${prefix}[^\n]*\n" row "\n${text}\n")
    string(REPLACE "${old}" "${new}" changed "${row}")
    if(changed STREQUAL row)
        message(FATAL_ERROR "case ${number}: '${old}' is not in the row: ${row}")
    endif()
    string(REPLACE "${row}" "${changed}" variant "\n${text}\n")
    string(REGEX REPLACE "^\n" "" variant "${variant}")
    set(file "${ZARN_WORK_DIR}/machines-${number}.txt")
    file(WRITE "${file}" "${variant}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DZARN_TABLE=print -DZARN_MACHINES_FILE=${file} -P "${reader}"
        RESULT_VARIABLE failed OUTPUT_VARIABLE printed ERROR_VARIABLE said)
    string(REGEX REPLACE "[ \n]+" " " said "${said}")
    string(FIND "${said}" "machines-${number}.txt:${line}: ${words}" at)
    if(NOT failed OR NOT printed STREQUAL "" OR at LESS 0)
        message(FATAL_ERROR "case ${number} (${prefix}: ${old} -> ${new}): status '${failed}', "
            "${printed} printed, and not 'machines-${number}.txt:${line}: ${words}' but: ${said}")
    endif()
    message("case ${number}: machines-${number}.txt:${line}: ${words}")
endforeach()
