# SPDX-License-Identifier: MIT
# Cross build for Windows with mingw-w64 (Debian's packages: the compilers
# cell of the row); programs run under wine (Debian wine64), through the
# script beside this file. The processor and the compilers' prefix are those
# of the windows row of cmake/machines.txt that ZARN_WINDOWS names (a cache
# variable, or the environment's), or of its only windows row where
# ZARN_WINDOWS is not set: one download, one row, as today.
include(${CMAKE_CURRENT_LIST_DIR}/../ZarnMachines.cmake)
if(NOT ZARN_WINDOWS)
    set(ZARN_WINDOWS "$ENV{ZARN_WINDOWS}")
endif()
zarn_system_names(windows zarn_windows_names)
list(LENGTH zarn_windows_names zarn_windows_count)
if(NOT ZARN_WINDOWS AND zarn_windows_count EQUAL 1)
    set(ZARN_WINDOWS "${zarn_windows_names}")
endif()
zarn_system_row(windows "${ZARN_WINDOWS}" zarn_windows)
if(NOT zarn_windows_FOUND)
    list(JOIN zarn_windows_names " or " zarn_windows_names)
    message(FATAL_ERROR "ZARN_WINDOWS is '${ZARN_WINDOWS}': set it to a windows row of "
                        "cmake/machines.txt (${zarn_windows_names})")
endif()
set(ZARN_WINDOWS "${ZARN_WINDOWS}" CACHE STRING "The Windows processor built for (cmake/machines.txt)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARN_WINDOWS)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${zarn_windows_name})
set(CMAKE_C_COMPILER ${zarn_windows_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zarn_windows_target}-g++-posix)
set(CMAKE_RC_COMPILER ${zarn_windows_target}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${zarn_windows_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine)
# What CMake's rules for GNU on Windows would do wrong in a folder of any name.
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/mingw-rules.cmake")
