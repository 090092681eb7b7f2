# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with mingw-w64 (Debian
# g++-mingw-w64-x86-64-posix); programs run under wine (Debian wine64),
# through the script beside this file. The processor and the compilers'
# prefix are cmake/machines.txt's windows row.
include(${CMAKE_CURRENT_LIST_DIR}/../ZarnMachines.cmake)
zarn_system(windows "" zarn_windows)
if(NOT zarn_windows_FOUND)
    message(FATAL_ERROR "cmake/machines.txt has no windows row")
endif()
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
