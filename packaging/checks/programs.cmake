# SPDX-License-Identifier: MIT
# The programs a configured tree builds, as CMake's file API lists them.
#   cmake -DZARN_TREE=TREE -P packaging/checks/programs.cmake
# prints the path of each executable target's program below TREE, one a
# line, on standard output. A tree that has never been asked for them is
# asked now (a query of the code model) and configured again to answer.
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${ZARN_TREE}/CMakeFiles")
    message(FATAL_ERROR "${ZARN_TREE} is no configured tree")
endif()
set(api "${ZARN_TREE}/.cmake/api/v1")
file(GLOB indexes "${api}/reply/index-*.json")
if(NOT EXISTS "${api}/query/codemodel-v2" OR NOT indexes)
    file(WRITE "${api}/query/codemodel-v2" "")
    execute_process(COMMAND ${CMAKE_COMMAND} "${ZARN_TREE}"
        OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "configuring ${ZARN_TREE} again failed")
    endif()
    file(GLOB indexes "${api}/reply/index-*.json")
endif()
# The newest index is the last configuration's.
list(SORT indexes)
list(GET indexes -1 index)
file(READ "${index}" json)
string(JSON model GET "${json}" reply codemodel-v2 jsonFile)
file(READ "${api}/reply/${model}" json)
string(JSON targets LENGTH "${json}" configurations 0 targets)
math(EXPR last "${targets} - 1")
set(programs "")
foreach(number RANGE ${last})
    string(JSON target_file GET "${json}" configurations 0 targets ${number} jsonFile)
    file(READ "${api}/reply/${target_file}" target)
    string(JSON type GET "${target}" type)
    if(type STREQUAL "EXECUTABLE")
        string(JSON path GET "${target}" artifacts 0 path)
        list(APPEND programs "${path}")
    endif()
endforeach()
list(SORT programs)
foreach(program IN LISTS programs)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${program}")
endforeach()
