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
#   zarn_machine_makes(NAME VERSION PREFIX) what the release makes of the
#       machine NAME, each file named for VERSION: sets PREFIX_deb,
#       PREFIX_rpm and PREFIX_static, the Debian package's, the RPM
#       package's and the static download's file names, each empty where the
#       row's packages cell lacks it
#   zarn_system_file(SYSTEM NAME VERSION VAR) the file of the download that
#       holds the row of SYSTEM named NAME (its download cell): a .tar.gz for
#       macOS, a .zip for Windows
#   zarn_native_machine(VAR)                the name of the machine this one
#       is, the one whose trees build with the compilers CMake finds rather
#       than with cross compilers: the row whose multiarch tuple is this
#       machine's C library's (dpkg-architecture -qDEB_BUILD_MULTIARCH; where
#       there is no dpkg, the only row whose processor is uname -m's), or
#       empty where the table has none
#   zarn_release_files(VERSION VAR)         the files of a release of VERSION,
#       in the order SHA256SUMS is written from: each machine's, in the
#       table's order, then the macOS and the Windows downloads, the source
#       tarball and the .buildinfo (not SHA256SUMS itself)
#   zarn_check_compiler(PREFIX)             stops the configure where the row
#       zarn_this_machine set is not the compiler's target (zarn_this_machine
#       calls it where ZARN_MACHINE names the row)
#   zarn_tool(NAME VAR)                     the program NAME of LLVM or GCC at
#       the table's version: NAME-V ("clang++" gives clang++-14), as
#       find_program finds it, or stops the configure
# Every tree that includes it configures again after the table is changed
# (the table is one of the tree's CMAKE_CONFIGURE_DEPENDS).
# As a script, for the shell scripts:
#   cmake -DZARN_TABLE=print -P cmake/ZarnMachines.cmake
#       prints every row on standard output, one a line: its kind (machine,
#       the system of a row after "#:systems", or toolchain), then each cell
#       as COLUMN=VALUE ("-" printed as nothing), all between single spaces,
#       in the table's order; after a machine's cells, what is derived of
#       it: debfile, rpmfile and staticfile (zarn_machine_makes, empty where
#       the row makes none) and native (yes for zarn_native_machine's row,
#       else empty); after a macos or windows row's, file (zarn_system_file).
#       The files are named for ZARN_VERSION where it is given
#       (-DZARN_VERSION=V), else for the word VERSION:
#         machine name=x86_64 triplet=x86_64-linux-gnu ... cpu=qemu64 debfile=zarn-starts_VERSION_amd64.deb ... native=yes
#         windows name=x86_64 system=windows target=x86_64-w64-mingw32 minos= ... file=zarn-starts-VERSION-win64.zip
#         toolchain name=gcc version=12
#   cmake -DZARN_TABLE=files -DZARN_VERSION=V -P cmake/ZarnMachines.cmake
#       prints the files of a release of V (zarn_release_files), one a line,
#       on standard output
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
# A tree configures again after the table is changed: its rows decide the
# compilers, the flags and the packages.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZARN_MACHINES_FILE}")
endif()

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
        zarn_check_compiler(${prefix})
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

# The row named is trusted only as far as the compiler agrees with it: a
# tree whose row says aarch64 and whose compiler makes x86-64 programs would
# make an arm64 package of an x86-64 program. The compiler's target is the
# multiarch tuple of the C library it links, as CMake reads it from the
# compiler's own search paths (Debian's compilers, native and cross, and
# clang); a compiler that names none is judged by CMAKE_SYSTEM_PROCESSOR.
function(zarn_check_compiler prefix)
    set(name "${${prefix}_name}")
    zarn_machine_names(names)
    list(FIND names "${name}" index)
    list(GET zarn_table_machine_where ${index} where)
    if(CMAKE_CXX_LIBRARY_ARCHITECTURE)
        set(want "${${prefix}_multiarch}")
        set(found "${CMAKE_CXX_LIBRARY_ARCHITECTURE}")
        set(what "the C library of multiarch tuple")
    else()
        set(want "${${prefix}_processor}")
        set(found "${CMAKE_SYSTEM_PROCESSOR}")
        set(what "the processor")
    endif()
    if(NOT found STREQUAL want)
        message(FATAL_ERROR "ZARN_MACHINE is '${name}', whose row (${where}) is for ${what} ${want}, "
            "but the compiler ${CMAKE_CXX_COMPILER} (${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}) "
            "builds for ${what} ${found}: give the toolchain file cmake/toolchains/linux.cmake "
            "(as the cross, dist-deb and dist-linux presets do), which takes the row's compilers, or leave "
            "ZARN_MACHINE unset for the machine the compiler builds for")
    endif()
endfunction()

function(zarn_machine_makes name version prefix)
    zarn_machine_row(name "${name}" row)
    if(NOT row_FOUND)
        message(FATAL_ERROR "cmake/machines.txt has no machine '${name}'")
    endif()
    string(REPLACE "," ";" packages "${row_packages}")
    set(files_deb "zarn-starts_${version}_${row_debian}.deb")
    set(files_rpm "zarn-starts-${version}-1.${row_rpm}.rpm")
    set(files_static "zarn-starts-${version}-${name}-linux.tar.gz")
    foreach(kind IN ITEMS deb rpm static)
        if(NOT "${kind}" IN_LIST packages)
            set(files_${kind} "")
        endif()
        set(${prefix}_${kind} "${files_${kind}}" PARENT_SCOPE)
    endforeach()
endfunction()

function(zarn_system_file system name version out_var)
    zarn_system_row(${system} "${name}" row)
    if(NOT row_FOUND)
        message(FATAL_ERROR "cmake/machines.txt has no ${system} row '${name}'")
    endif()
    if(system STREQUAL "macos")
        set(extension .tar.gz)
    else()
        set(extension .zip)
    endif()
    set(${out_var} "zarn-starts-${version}-${row_download}${extension}" PARENT_SCOPE)
endfunction()

function(zarn_native_machine out_var)
    find_program(zarn_dpkg_architecture dpkg-architecture NO_CACHE)
    set(column "")
    if(zarn_dpkg_architecture)
        # -f: this machine's own, whatever DEB_BUILD_MULTIARCH the
        # environment holds.
        execute_process(COMMAND "${zarn_dpkg_architecture}" -f -qDEB_BUILD_MULTIARCH
            OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
        if(NOT failed AND value)
            set(column multiarch)
        endif()
    endif()
    if(NOT column)
        # Without dpkg the processor alone, where one row has it (both MIPS
        # rows of 32 bits are "mips", both ARM rows of 32 bits none of
        # uname's words).
        cmake_host_system_information(RESULT value QUERY OS_PLATFORM)
        set(column processor)
    endif()
    list(FIND zarn_columns_machine ${column} index)
    set(found "")
    foreach(row IN LISTS zarn_table_machine)
        string(REPLACE "|" ";" cells "${row}")
        list(GET cells ${index} cell)
        if(cell STREQUAL value)
            list(GET cells 0 name)
            list(APPEND found "${name}")
        endif()
    endforeach()
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        set(found "")
    endif()
    set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

function(zarn_release_files version out_var)
    set(files "")
    zarn_machine_names(names)
    foreach(name IN LISTS names)
        zarn_machine_makes(${name} "${version}" made)
        list(APPEND files ${made_deb} ${made_rpm} ${made_static})
    endforeach()
    # The other systems' downloads, as their rows name them: one for both
    # macOS halves, a tarball; a zip for Windows.
    foreach(system IN ITEMS macos windows)
        set(downloads "")
        zarn_system_names(${system} names)
        foreach(name IN LISTS names)
            zarn_system_file(${system} ${name} "${version}" file)
            list(APPEND downloads "${file}")
        endforeach()
        list(REMOVE_DUPLICATES downloads)
        list(APPEND files ${downloads})
    endforeach()
    list(APPEND files "zarn-starts-${version}.tar.gz" "zarn-starts-${version}.buildinfo")
    set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

# The program NAME of the toolchain whose version names it (llvm: clang,
# clang++, clang-tidy, llvm-ar, ...; gcc: gcc, g++, TRIPLET-g++, ...), at the
# table's version: NAME-V.
function(zarn_tool_name toolchain name out_var)
    zarn_toolchain_version(${toolchain} version)
    set(${out_var} "${name}-${version}" PARENT_SCOPE)
endfunction()

# Its full path, found on PATH each time (never cached, so that a changed
# cell is a changed program); none stops the configure, naming it.
function(zarn_tool toolchain name out_var)
    zarn_tool_name(${toolchain} ${name} program)
    find_program(zarn_found_tool NAMES ${program} NO_CACHE)
    if(NOT zarn_found_tool)
        message(FATAL_ERROR "${program} (${toolchain} ${name} at the version of cmake/machines.txt) is not "
                            "on PATH")
    endif()
    set(${out_var} "${zarn_found_tool}" PARENT_SCOPE)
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
    if(NOT DEFINED ZARN_VERSION)
        set(ZARN_VERSION VERSION)
    endif()
    set(text "")
    if(ZARN_TABLE STREQUAL "files")
        zarn_release_files("${ZARN_VERSION}" files)
        list(JOIN files "\n" text)
        string(APPEND text "\n")
    elseif(ZARN_TABLE STREQUAL "print")
        zarn_native_machine(native)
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
                # What is derived of the row, after its own cells.
                list(GET cells 0 name)
                if(part STREQUAL "machine")
                    zarn_machine_makes(${name} "${ZARN_VERSION}" made)
                    set(is_native "")
                    if(name STREQUAL native)
                        set(is_native yes)
                    endif()
                    string(APPEND line " debfile=${made_deb} rpmfile=${made_rpm} staticfile=${made_static}"
                                       " native=${is_native}")
                elseif(part STREQUAL "system")
                    zarn_system_file(${kind} ${name} "${ZARN_VERSION}" file)
                    string(APPEND line " file=${file}")
                endif()
                string(APPEND text "${line}\n")
            endforeach()
        endforeach()
    else()
        message(FATAL_ERROR "give -DZARN_TABLE=print, -DZARN_TABLE=files (with -DZARN_VERSION=V) "
                            "or -DZARN_BUILDING=FILE")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${text}" COMMAND_ERROR_IS_FATAL ANY)
endif()
