# SPDX-License-Identifier: MIT
# Reads the table of machines (cmake/machines.txt).
#   zarn_machine_names(VAR)                 every machine's name, in the table's order
#   zarn_machine(COLUMN VALUE PREFIX)       the row whose COLUMN is VALUE: sets
#       PREFIX_name, PREFIX_triplet, ... (one per column; "-" read as empty) and
#       PREFIX_FOUND (TRUE or FALSE)
#   zarn_this_machine(PREFIX)               the row of the machine built for, as
#       zarn_machine sets it: the one ZARN_MACHINE names, else the one whose
#       triplet is the multiarch tuple of the target's C library (a native
#       build), which names the ABI as well as the processor (the two 32-bit
#       ARM machines, soft and hard float, are both "arm" to CMake)
#   zarn_system_names(SYSTEM VAR)           the names of the other systems' rows
#       of SYSTEM (after the line "#:systems"), in the table's order
#   zarn_system(SYSTEM NAME PREFIX)         the row of SYSTEM named NAME (its
#       first row if NAME is empty): sets PREFIX_name, PREFIX_target, ... and
#       PREFIX_FOUND, as zarn_machine does
set(ZARN_MACHINES_FILE "${CMAKE_CURRENT_LIST_DIR}/machines.txt")
set(zarn_machine_columns name triplet processor debian rpm packages libgcc qemu cpu)
set(zarn_system_columns name system target minos signed)

# The rows of the Linux machines (PART machines) or of the other systems
# (PART systems, after the line "#:systems"), each with its cells between
# "|" (the columns are words apart), each checked to have COLUMNS' cells.
function(zarn_table_rows part columns out_var)
    file(STRINGS "${ZARN_MACHINES_FILE}" lines REGEX "^([^# \t]|#:systems$)")
    list(LENGTH columns width)
    set(rows "")
    set(in machines)
    foreach(line IN LISTS lines)
        if(line STREQUAL "#:systems")
            set(in systems)
        elseif(in STREQUAL part)
            string(STRIP "${line}" line)
            string(REGEX REPLACE "[ \t]+" "|" row "${line}")
            string(REPLACE "|" ";" cells "${row}")
            list(LENGTH cells length)
            if(NOT length EQUAL width)
                message(FATAL_ERROR "cmake/machines.txt: ${length} cells, not ${width}, in: ${row}")
            endif()
            list(APPEND rows "${row}")
        endif()
    endforeach()
    set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()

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
    zarn_table_rows(machines "${zarn_machine_columns}" rows)
    list(TRANSFORM rows REPLACE "\\|.*" "")
    set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()

function(zarn_machine column value prefix)
    list(FIND zarn_machine_columns "${column}" index)
    if(index LESS 0)
        message(FATAL_ERROR "cmake/machines.txt has no column '${column}'")
    endif()
    zarn_table_rows(machines "${zarn_machine_columns}" rows)
    set(${prefix}_FOUND FALSE PARENT_SCOPE)
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" cells "${row}")
        list(GET cells ${index} cell)
        if(cell STREQUAL value)
            zarn_row_cells(zarn_machine_columns "${row}" ${prefix})
            return()
        endif()
    endforeach()
endfunction()

macro(zarn_this_machine prefix)
    if(ZARN_MACHINE)
        zarn_machine(name "${ZARN_MACHINE}" ${prefix})
    else()
        zarn_machine(triplet "${CMAKE_CXX_LIBRARY_ARCHITECTURE}" ${prefix})
    endif()
endmacro()

function(zarn_system_names system out_var)
    zarn_table_rows(systems "${zarn_system_columns}" rows)
    list(FILTER rows INCLUDE REGEX "^[^|]*\\|${system}\\|")
    list(TRANSFORM rows REPLACE "\\|.*" "")
    set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()

function(zarn_system system name prefix)
    zarn_table_rows(systems "${zarn_system_columns}" rows)
    set(${prefix}_FOUND FALSE PARENT_SCOPE)
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" cells "${row}")
        list(GET cells 0 row_name)
        list(GET cells 1 row_system)
        if(row_system STREQUAL system AND (name STREQUAL "" OR row_name STREQUAL name))
            zarn_row_cells(zarn_system_columns "${row}" ${prefix})
            return()
        endif()
    endforeach()
endfunction()
