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
set(printed_table "${printed}")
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

# What the reader derives of the rows, over a table of its own: each
# machine's files as its packages cell asks (none where it asks none), the
# other systems' downloads, the release's files in the order SHA256SUMS is
# made from, and no machine native whose multiarch tuple is no system's.
set(fixture "${ZARN_WORK_DIR}/machines-derived.txt")
file(WRITE "${fixture}" "# a table of three machines
one   one-linux-gnu  one-linux-gnu  one   onedeb  onerpm  deb,rpm,static static qemu-one  c1
two   two-linux-gnu  two-linux-gnu  two   twodeb  -       static         shared qemu-two  c2
three thr-linux-gnu  thr-linux-gnu  three thrdeb  -       deb            static qemu-thr  c3
#:systems
x86_64 macos   x86_64-macos  11.7 -   macos  -
arm64  macos   aarch64-macos 11.7 yes macos  -
x86_64 windows x86_64-w64-mingw32 - - win64 g++-mingw-w64-x86-64-posix
#:toolchains
gcc  12
llvm 14
")
set(derived_cases
    "print|2.0.0|machine name=one .* debfile=zarn-starts_2.0.0_onedeb.deb rpmfile=zarn-starts-2.0.0-1.onerpm.rpm staticfile=zarn-starts-2.0.0-one-linux.tar.gz native=
machine name=two .* debfile= rpmfile= staticfile=zarn-starts-2.0.0-two-linux.tar.gz native=
machine name=three .* debfile=zarn-starts_2.0.0_thrdeb.deb rpmfile= staticfile= native=
macos name=x86_64 .* file=zarn-starts-2.0.0-macos.tar.gz
macos name=arm64 .* file=zarn-starts-2.0.0-macos.tar.gz
windows name=x86_64 .* file=zarn-starts-2.0.0-win64.zip
toolchain name=gcc version=12
toolchain name=llvm version=14
"
    "print||machine name=one .* debfile=zarn-starts_VERSION_onedeb.deb rpmfile=zarn-starts-VERSION-1.onerpm.rpm staticfile=zarn-starts-VERSION-one-linux.tar.gz native=
machine name=two .* staticfile=zarn-starts-VERSION-two-linux.tar.gz native=
machine name=three .* debfile=zarn-starts_VERSION_thrdeb.deb rpmfile= staticfile= native=
macos name=x86_64 .* file=zarn-starts-VERSION-macos.tar.gz
macos name=arm64 .* file=zarn-starts-VERSION-macos.tar.gz
windows name=x86_64 .* file=zarn-starts-VERSION-win64.zip
toolchain name=gcc version=12
toolchain name=llvm version=14
"
    "files|2.0.0|zarn-starts_2.0.0_onedeb.deb
zarn-starts-2.0.0-1.onerpm.rpm
zarn-starts-2.0.0-one-linux.tar.gz
zarn-starts-2.0.0-two-linux.tar.gz
zarn-starts_2.0.0_thrdeb.deb
zarn-starts-2.0.0-macos.tar.gz
zarn-starts-2.0.0-win64.zip
zarn-starts-2.0.0.tar.gz
zarn-starts-2.0.0.buildinfo
")
foreach(case IN LISTS derived_cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 mode)
    list(GET parts 1 version)
    list(GET parts 2 expected)
    set(version_arg "")
    if(version)
        set(version_arg "-DZARN_VERSION=${version}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -DZARN_TABLE=${mode} ${version_arg}
                            -DZARN_MACHINES_FILE=${fixture} -P "${reader}"
        RESULT_VARIABLE failed OUTPUT_VARIABLE printed ERROR_VARIABLE said)
    # Each expected line matches its printed line, whole; no line more.
    string(REGEX MATCHALL "[^\n]+" want_lines "${expected}")
    string(REGEX MATCHALL "[^\n]+" got_lines "${printed}")
    list(LENGTH want_lines want_count)
    list(LENGTH got_lines got_count)
    if(failed OR NOT want_count EQUAL got_count)
        message(FATAL_ERROR "-DZARN_TABLE=${mode} ${version_arg}: status '${failed}', ${got_count} lines, "
            "not ${want_count}: ${printed}${said}")
    endif()
    foreach(want got IN ZIP_LISTS want_lines got_lines)
        string(REPLACE "." "[.]" pattern "${want}")
        string(REPLACE "[.]*" ".*" pattern "${pattern}")
        string(REPLACE "+" "[+]" pattern "${pattern}")
        if(NOT got MATCHES "^${pattern}$")
            message(FATAL_ERROR "-DZARN_TABLE=${mode} ${version_arg}: printed '${got}', not '${want}'")
        endif()
    endforeach()
    message("derived, -DZARN_TABLE=${mode} ${version_arg}: ${got_count} lines as expected")
endforeach()

# The table as it is: at most one machine is the one this is.
string(REGEX MATCHALL "native=yes" natives "${printed_table}")
list(LENGTH natives native_count)
if(native_count GREATER 1)
    message(FATAL_ERROR "${native_count} machines printed native=yes: ${printed_table}")
endif()
message("the table as it is: ${native_count} machine native here")
