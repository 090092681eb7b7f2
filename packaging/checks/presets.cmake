# SPDX-License-Identifier: MIT
# The folder each configure preset of CMakePresets.json builds in, read from
# the presets themselves, so that no script writes a tree's name.
#   zarn_preset_tree(PRESET VAR [NAME=VALUE...])
#       sets VAR to the preset's binaryDir below the source folder (or the one
#       it inherits, in the order of its "inherits"), with ${presetName} put
#       in and each $env{NAME} the VALUE given for it (empty when none is):
#       zarn_preset_tree(dist-deb tree ZARN_MACHINE=aarch64) gives
#       build-dist-deb-aarch64. Stops if the preset is missing or builds
#       outside the source folder.
# As a script, for the shell scripts:
#   cmake -DZARN_PRESET=PRESET [-DZARN_ENV=NAME=VALUE] -P packaging/checks/presets.cmake
#       prints the folder on standard output.
cmake_minimum_required(VERSION 3.25)
set(zarn_presets_file "${CMAKE_CURRENT_LIST_DIR}/../../CMakePresets.json")

# The binaryDir of PRESET as written, from it or what it inherits; empty
# when none of them says one.
function(zarn_preset_binary_dir json preset out_var)
    string(JSON count LENGTH "${json}" configurePresets)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON name GET "${json}" configurePresets ${index} name)
        if(name STREQUAL preset)
            string(JSON dir ERROR_VARIABLE missing GET "${json}" configurePresets ${index} binaryDir)
            if(NOT missing)
                set(${out_var} "${dir}" PARENT_SCOPE)
                return()
            endif()
            string(JSON type ERROR_VARIABLE missing TYPE "${json}" configurePresets ${index} inherits)
            set(parents "")
            if(type STREQUAL "STRING")
                string(JSON parents GET "${json}" configurePresets ${index} inherits)
            elseif(type STREQUAL "ARRAY")
                string(JSON length LENGTH "${json}" configurePresets ${index} inherits)
                math(EXPR end "${length} - 1")
                foreach(entry RANGE ${end})
                    string(JSON parent GET "${json}" configurePresets ${index} inherits ${entry})
                    list(APPEND parents "${parent}")
                endforeach()
            endif()
            foreach(parent IN LISTS parents)
                zarn_preset_binary_dir("${json}" "${parent}" dir)
                if(dir)
                    set(${out_var} "${dir}" PARENT_SCOPE)
                    return()
                endif()
            endforeach()
            set(${out_var} "" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "CMakePresets.json has no configure preset ${preset}")
endfunction()

function(zarn_preset_tree preset out_var)
    file(READ "${zarn_presets_file}" json)
    zarn_preset_binary_dir("${json}" "${preset}" dir)
    string(REPLACE "\${presetName}" "${preset}" dir "${dir}")
    foreach(assignment IN LISTS ARGN)
        string(REGEX MATCH "^([^=]*)=(.*)$" matched "${assignment}")
        string(REPLACE "\$env{${CMAKE_MATCH_1}}" "${CMAKE_MATCH_2}" dir "${dir}")
    endforeach()
    string(REGEX REPLACE "[$]env[{][^}]*[}]" "" dir "${dir}")
    if(NOT dir MATCHES "^\\\${sourceDir}/([^$]+)$")
        message(FATAL_ERROR "the configure preset ${preset} builds in '${dir}', not in a folder of the source")
    endif()
    set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED ZARN_PRESET)
    zarn_preset_tree("${ZARN_PRESET}" tree ${ZARN_ENV})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${tree}")
endif()
