# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The table of machines (cmake/machines.txt) for the shell scripts, which
# source this file. Its one reader is cmake/ZarnMachines.cmake; this only
# splits what the reader prints, so that no script reads a column by its
# place.
#   zarn_table ROOT HANDLER
#       runs the reader of ROOT/cmake/machines.txt; if the reader refuses the
#       table (its message names the table's line), stops the script with
#       status 1. Else, for each row in the table's order, fills the
#       associative array `cell` with the row's cells by column name
#       (${cell[name]}, ${cell[triplet]}, ...) and calls HANDLER with the
#       row's kind: machine, macos, windows or toolchain.
zarn_table() {
    local root=$1 handler=$2 table field
    local -a fields
    declare -gA cell
    table=$(cmake -DZARN_TABLE=print -P "$root/cmake/ZarnMachines.cmake") || exit 1
    while read -r -a fields; do
        cell=()
        # shellcheck disable=SC2034 # cell is read by the handler, in the script that sources this
        for field in "${fields[@]:1}"; do cell[${field%%=*}]=${field#*=}; done
        "$handler" "${fields[0]}"
    done <<< "$table"
}
