# SPDX-License-Identifier: MIT
# Linux on a machine of cmake/machines.txt, named by ZARN_MACHINE (a cache
# variable, or the environment's as the presets pass it): Debian's cross
# compilers of its row, their sysroot, and its programs run under its qemu
# as the oldest processor its system promises. The machine this one is
# (zarn_native_machine) builds natively. Either way the compilers are GCC at
# the table's version (its gcc row): g++-V natively, TRIPLET-g++-V across.
include(${CMAKE_CURRENT_LIST_DIR}/../ZarnMachines.cmake)
if(NOT ZARN_MACHINE)
    set(ZARN_MACHINE "$ENV{ZARN_MACHINE}")
endif()
zarn_machine_row(name "${ZARN_MACHINE}" zarn_target)
if(NOT zarn_target_FOUND)
    zarn_machine_names(names)
    list(JOIN names ", " names)
    message(FATAL_ERROR "ZARN_MACHINE is '${ZARN_MACHINE}': set it to a machine of "
                        "cmake/machines.txt (${names})")
endif()
set(ZARN_MACHINE "${ZARN_MACHINE}" CACHE STRING "The machine of cmake/machines.txt built for")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARN_MACHINE)
zarn_native_machine(zarn_native)
if(ZARN_MACHINE STREQUAL zarn_native)
    zarn_tool_name(gcc gcc CMAKE_C_COMPILER)
    zarn_tool_name(gcc g++ CMAKE_CXX_COMPILER)
    return()
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${zarn_target_processor})
zarn_tool_name(gcc ${zarn_target_triplet}-gcc CMAKE_C_COMPILER)
zarn_tool_name(gcc ${zarn_target_triplet}-g++ CMAKE_CXX_COMPILER)
set(CMAKE_FIND_ROOT_PATH /usr/${zarn_target_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${zarn_target_qemu} -cpu ${zarn_target_cpu} -L /usr/${zarn_target_triplet})
# What one machine needs beyond its row, if anything.
include(${CMAKE_CURRENT_LIST_DIR}/linux-${ZARN_MACHINE}.cmake OPTIONAL)
