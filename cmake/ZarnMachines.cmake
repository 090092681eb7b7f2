# SPDX-License-Identifier: MIT
# The one reader of the table of machines (cmake/machines.txt). Including it
# reads the table and checks every row, and stops at the first one that is
# wrong, naming the table's file and line. Then:
#   zarn_machine_names(VAR)                 every machine's name, in the table's order
#   zarn_machine_row(COLUMN VALUE PREFIX)   the row whose COLUMN is VALUE: sets
#       PREFIX_name, PREFIX_triplet, ... (one per column; "-" read as empty) and
#       PREFIX_FOUND (TRUE or FALSE)
#   zarn_this_machine(PREFIX)               the row of the machine built for, as
#       zarn_machine_row sets it: the one ZARN_MACHINE names (stops if there is
#       none), else the one whose multiarch tuple is that of the target's C
#       library (a native build), which names the ABI as well as the processor
#       (the two 32-bit ARM machines, soft and hard float, are both "arm" to
#       CMake); a machine the table lacks has PREFIX_FOUND FALSE
#   zarn_system_names(SYSTEM VAR)           the names of the other systems' rows
#       of SYSTEM (after the line "#:systems"), in the table's order
#   zarn_system_row(SYSTEM NAME PREFIX)     the row of SYSTEM named NAME: sets
#       PREFIX_name, PREFIX_target, ... and PREFIX_FOUND, as zarn_machine_row does
#   zarn_toolchain_version(NAME VAR)        the version of the toolchain NAME
#       (after the line "#:toolchains")
# As a script, for the shell scripts:
#   cmake -DZARN_TABLE=print -P cmake/ZarnMachines.cmake
#       prints every row on standard output, one a line: its kind (machine,
#       the system of a row after "#:systems", or toolchain), then each cell
#       as COLUMN=VALUE ("-" printed as nothing), all between single spaces,
#       in the table's order:
#         machine name=x86_64 triplet=x86_64-linux-gnu ... cpu=qemu64
#         windows name=x86_64 system=windows target=x86_64-w64-mingw32 minos= ...
#         toolchain name=gcc version=12
#       The shell scripts read it through cmake/machines.bash, which stops
#       the script when the reader refuses the table, and splits each line on
#       spaces and each field at its first "=".
#   cmake -DZARN_BUILDING=BUILDING.md -P cmake/ZarnMachines.cmake
#       checks that the document's table of the machines' oldest processors
#       (the one whose heading begins "| machine | oldest processor") has one
#       row for each machine, in the table's order, with its name and, in
#       backquotes, its cpu cell
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()
# Another table may be given to the script (the tests check the reader so).
if(NOT DEFINED ZARN_MACHINES_FILE)
    set(ZARN_MACHINES_FILE "${CMAKE_CURRENT_LIST_DIR}/machines.txt")
endif()
# The columns of each part of the table, as its comments describe them.
set(zarn_columns_machine name triplet multiarch processor debian rpm packages libgcc qemu cpu)
set(zarn_columns_system name system target minos signed download compilers)
set(zarn_columns_toolchain name version)

# The lines of FILE, as a list whose Nth entry is line N: ";", "[", "]" and
# "\\", which CMake's lists take as more than themselves, read as "?".
function(zarn_file_lines file out_var)
    file(READ "${file}" text)
    string(REGEX REPLACE "[][;\\]" "?" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# Reads the table into zarn_table_machine, zarn_table_system and
# zarn_table_toolchain: one entry per row, its cells between "|", and each
# row's FILE:LINE in the same place of zarn_table_PART_where. Every row
# is checked: its number of cells, the words of the columns that take a few,
# and that no two rows share a name (or, for machines, a multiarch tuple).
function(zarn_read_table)
    file(RELATIVE_PATH shown "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." "${ZARN_MACHINES_FILE}")
    # A comment may hold what zarn_file_lines reads as "?"; a row holds none
    # (below).
    zarn_file_lines("${ZARN_MACHINES_FILE}" lines)
    set(part machine)
    set(number 0)
    set(zarn_table_machine "")
    set(zarn_table_system "")
    set(zarn_table_toolchain "")
    set(zarn_table_machine_where "")
    set(zarn_table_system_where "")
    set(zarn_table_toolchain_where "")
    set(seen "")
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        set(where "${shown}:${number}")
        if(line MATCHES "^#:")
            if(line STREQUAL "#:systems")
                set(part system)
            elseif(line STREQUAL "#:toolchains")
                set(part toolchain)
            else()
                message(FATAL_ERROR "${where}: no part of the table is called '${line}' "
                                    "(the parts are #:systems and #:toolchains)")
            endif()
            continue()
        endif()
        if(line MATCHES "^#" OR line MATCHES "^[ \t\r]*$")
            continue()
        endif()
        string(STRIP "${line}" row)
        string(REGEX REPLACE "[ \t]+" "|" row "${row}")
        if(NOT row MATCHES "^[-A-Za-z0-9_.,=+|]+$")
            message(FATAL_ERROR "${where}: a cell holds more than letters, digits and - _ . , = +: ${line}")
        endif()
        string(REPLACE "|" ";" cells "${row}")
        list(LENGTH cells length)
        list(LENGTH zarn_columns_${part} width)
        if(NOT length EQUAL width)
            list(JOIN zarn_columns_${part} " " names)
            message(FATAL_ERROR "${where}: ${length} cells, not ${width} (${names}): ${line}")
        endif()
        foreach(column cell IN ZIP_LISTS zarn_columns_${part} cells)
            set(${column} "${cell}")
        endforeach()
        if(part STREQUAL "machine")
            string(REPLACE "," ";" made "${packages}")
            foreach(package IN LISTS made)
                if(NOT package MATCHES "^(deb|rpm|static)$")
                    message(FATAL_ERROR "${where}: packages '${packages}': each is deb, rpm or static")
                endif()
            endforeach()
            if(NOT libgcc MATCHES "^(static|shared)$")
                message(FATAL_ERROR "${where}: libgcc '${libgcc}': static or shared")
            endif()
            set(keys "machine ${name}" "multiarch ${multiarch}")
        elseif(part STREQUAL "system")
            if(NOT system MATCHES "^(macos|windows)$")
                message(FATAL_ERROR "${where}: system '${system}': macos or windows")
            endif()
            if(NOT signed MATCHES "^(yes|-)$")
                message(FATAL_ERROR "${where}: signed '${signed}': yes or -")
            endif()
            set(keys "${system} ${name}")
        else()
            set(keys "toolchain ${name}")
        endif()
        foreach(key IN LISTS keys)
            if(key IN_LIST seen)
                message(FATAL_ERROR "${where}: a second row of ${key}: ${line}")
            endif()
            list(APPEND seen "${key}")
        endforeach()
        list(APPEND zarn_table_${part} "${row}")
        list(APPEND zarn_table_${part}_where "${where}")
    endforeach()
    foreach(part machine system toolchain)
        set(zarn_table_${part} "${zarn_table_${part}}" PARENT_SCOPE)
        set(zarn_table_${part}_where "${zarn_table_${part}_where}" PARENT_SCOPE)
    endforeach()
endfunction()
zarn_read_table()

# Sets PREFIX_COLUMN for each of COLUMNS from the row's cells ("-" read as
# empty), in the caller's scope.
macro(zarn_row_cells columns row prefix)
    string(REPLACE "|" ";" zarn_cells "${row}")
    foreach(zarn_column zarn_cell IN ZIP_LISTS ${columns} zarn_cells)
        if(zarn_cell STREQUAL "-")
            set(zarn_cell "")
        endif()
        set(${prefix}_${zarn_column} "${zarn_cell}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_FOUND TRUE PARENT_SCOPE)
endmacro()

function(zarn_machine_names out_var)
    set(names ${zarn_table_machine})
    list(TRANSFORM names REPLACE "\\|.*" "")
    set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(zarn_machine_row column value prefix)
    list(FIND zarn_columns_machine "${column}" index)
    if(index LESS 0)
        message(FATAL_ERROR "cmake/machines.txt has no column '${column}'")
    endif()
    set(${prefix}_FOUND FALSE PARENT_SCOPE)
    foreach(row IN LISTS zarn_table_machine)
        string(REPLACE "|" ";" cells "${row}")
        list(GET cells ${index} cell)
        if(cell STREQUAL value)
            zarn_row_cells(zarn_columns_machine "${row}" ${prefix})
            return()
        endif()
    endforeach()
endfunction()

macro(zarn_this_machine prefix)
    if(ZARN_MACHINE)
        zarn_machine_row(name "${ZARN_MACHINE}" ${prefix})
        if(NOT ${prefix}_FOUND)
            zarn_machine_names(zarn_names)
            list(JOIN zarn_names ", " zarn_names)
            message(FATAL_ERROR "ZARN_MACHINE is '${ZARN_MACHINE}', which is no machine of "
                                "cmake/machines.txt (${zarn_names})")
        endif()
    elseif(CMAKE_CXX_LIBRARY_ARCHITECTURE)
        zarn_machine_row(multiarch "${CMAKE_CXX_LIBRARY_ARCHITECTURE}" ${prefix})
    else()
        set(${prefix}_FOUND FALSE)
    endif()
endmacro()

function(zarn_system_names system out_var)
    set(names ${zarn_table_system})
    list(FILTER names INCLUDE REGEX "^[^|]*\\|${system}\\|")
    list(TRANSFORM names REPLACE "\\|.*" "")
    set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(zarn_system_row system name prefix)
    set(${prefix}_FOUND FALSE PARENT_SCOPE)
    foreach(row IN LISTS zarn_table_system)
        if(row MATCHES "^([^|]*)\\|([^|]*)\\|" AND CMAKE_MATCH_1 STREQUAL name
           AND CMAKE_MATCH_2 STREQUAL system)
            zarn_row_cells(zarn_columns_system "${row}" ${prefix})
            return()
        endif()
    endforeach()
endfunction()

function(zarn_toolchain_version name out_var)
    foreach(row IN LISTS zarn_table_toolchain)
        if(row MATCHES "^([^|]*)\\|(.*)$" AND CMAKE_MATCH_1 STREQUAL name)
            set(${out_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "cmake/machines.txt names no version of the toolchain '${name}'")
endfunction()

# The check of a document's table of oldest processors (ZARN_BUILDING).
function(zarn_check_processors document)
    zarn_file_lines("${document}" lines)
    set(expected "")
    list(FIND zarn_columns_machine cpu cpu_index)
    foreach(row IN LISTS zarn_table_machine)
        string(REPLACE "|" ";" cells "${row}")
        list(GET cells 0 name)
        list(GET cells ${cpu_index} cpu)
        list(APPEND expected "${name} `${cpu}`")
    endforeach()
    set(number 0)
    set(in FALSE)
    set(index 0)
    list(LENGTH expected count)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^\\| machine \\| oldest processor")
            set(in TRUE)
            continue()
        endif()
        if(NOT in OR line MATCHES "^\\|---")
            continue()
        endif()
        if(NOT line MATCHES "^\\|")
            break()
        endif()
        if(NOT line MATCHES "^\\| ([^ |]+) \\| `([^`]+)` \\|")
            message(FATAL_ERROR "${document}:${number}: not \"| MACHINE | `CPU` | ...\": ${line}")
        endif()
        set(found "${CMAKE_MATCH_1} `${CMAKE_MATCH_2}`")
        if(NOT index LESS count)
            message(FATAL_ERROR "${document}:${number}: ${found}, after the last machine of cmake/machines.txt")
        endif()
        list(GET expected ${index} want)
        if(NOT found STREQUAL want)
            list(GET zarn_table_machine_where ${index} where)
            message(FATAL_ERROR "${document}:${number}: ${found}, where ${where} has ${want}")
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    if(NOT in)
        message(FATAL_ERROR "${document}: no table whose heading begins \"| machine | oldest processor\"")
    endif()
    if(index LESS count)
        list(GET expected ${index} want)
        list(GET zarn_table_machine_where ${index} where)
        message(FATAL_ERROR "${document}: its table of oldest processors ends before ${want} (${where})")
    endif()
    message("${document}: one row for each of the ${count} machines, name and oldest processor")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED ZARN_BUILDING)
    zarn_check_processors("${ZARN_BUILDING}")
elseif(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT ZARN_TABLE STREQUAL "print")
        message(FATAL_ERROR "give -DZARN_TABLE=print or -DZARN_BUILDING=FILE")
    endif()
    set(text "")
    foreach(part machine system toolchain)
        foreach(row IN LISTS zarn_table_${part})
            string(REPLACE "|" ";" cells "${row}")
            set(kind ${part})
            if(part STREQUAL "system")
                list(GET cells 1 kind)
            endif()
            set(line "${kind}")
            foreach(column cell IN ZIP_LISTS zarn_columns_${part} cells)
                if(cell STREQUAL "-")
                    set(cell "")
                endif()
                string(APPEND line " ${column}=${cell}")
            endforeach()
            string(APPEND text "${line}\n")
        endforeach()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${text}" COMMAND_ERROR_IS_FATAL ANY)
endif()
