# SPDX-License-Identifier: MIT
# A tree's row is checked against its compiler: configured with this tree's
# own compiler and no toolchain file, ZARN_MACHINE naming the tree's own row
# configures, and naming each other row whose C library is another stops
# the configure, naming the row's line, its multiarch tuple and the
# compiler's.
#   cmake -DZARN_SOURCE_DIR=DIR -DZARN_WORK_DIR=DIR -DZARN_CXX=COMPILER
#         -DZARN_OWN=MACHINE -DZARN_OWN_MULTIARCH=TUPLE -P tests/machine_compiler_test.cmake
cmake_minimum_required(VERSION 3.25)
include("${ZARN_SOURCE_DIR}/cmake/ZarnMachines.cmake")
file(REMOVE_RECURSE "${ZARN_WORK_DIR}")

# Configures a scratch tree for MACHINE; its status and what it said.
function(configure machine out_failed out_said)
    set(tree "${ZARN_WORK_DIR}/${machine}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${ZARN_SOURCE_DIR}" -B "${tree}"
            -DCMAKE_CXX_COMPILER=${ZARN_CXX} -DZARN_MACHINE=${machine} -DBUILD_TESTING=OFF
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE said)
    string(REGEX REPLACE "[ \n]+" " " said "${said}")
    set(${out_failed} "${failed}" PARENT_SCOPE)
    set(${out_said} "${said}" PARENT_SCOPE)
endfunction()

configure(${ZARN_OWN} failed said)
if(failed)
    message(FATAL_ERROR "ZARN_MACHINE=${ZARN_OWN}, this tree's own row, with ${ZARN_CXX}: stopped: ${said}")
endif()
message("ZARN_MACHINE=${ZARN_OWN} with ${ZARN_CXX}: configures")

# Every other row of the table with another C library: a few, the first of
# each processor, so that the test stays short.
zarn_machine_names(names)
set(processors "")
set(checked 0)
foreach(name IN LISTS names)
    zarn_machine_row(name ${name} row)
    if(row_multiarch STREQUAL ZARN_OWN_MULTIARCH OR row_processor IN_LIST processors OR checked EQUAL 3)
        continue()
    endif()
    list(APPEND processors ${row_processor})
    math(EXPR checked "${checked} + 1")
    list(FIND names ${name} index)
    list(GET zarn_table_machine_where ${index} where)
    configure(${name} failed said)
    set(words "ZARN_MACHINE is '${name}', whose row (${where}) is for the C library of multiarch tuple "
              "${row_multiarch}, but the compiler ${ZARN_CXX} ")
    string(JOIN "" words ${words})
    string(FIND "${said}" "${words}" at)
    string(FIND "${said}" "builds for the C library of multiarch tuple ${ZARN_OWN_MULTIARCH}:" at_own)
    if(NOT failed OR at LESS 0 OR at_own LESS 0)
        message(FATAL_ERROR "ZARN_MACHINE=${name} with ${ZARN_CXX}: status '${failed}', and not "
                            "'${words}... builds for ... ${ZARN_OWN_MULTIARCH}' but: ${said}")
    endif()
    message("ZARN_MACHINE=${name} with ${ZARN_CXX}: stops, naming ${where}, ${row_multiarch} "
            "and ${ZARN_OWN_MULTIARCH}")
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "no row of another C library than ${ZARN_OWN_MULTIARCH} to check")
endif()
file(REMOVE_RECURSE "${ZARN_WORK_DIR}")
