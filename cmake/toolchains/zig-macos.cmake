# SPDX-License-Identifier: MIT
# macOS on the processor ZARN_MACOS names (a half of cmake/machines.txt's
# macos rows; a cache variable, or the environment's as the presets pass it),
# compiled and linked by zig's clang, which carries Darwin's libc headers and
# links Mach-O (cmake/toolchains/install-zig brings the exact zig this is
# checked with). A build check: no Mac runs the programs here.
include(${CMAKE_CURRENT_LIST_DIR}/../ZarnMachines.cmake)
if(NOT ZARN_MACOS)
    set(ZARN_MACOS "$ENV{ZARN_MACOS}")
endif()
zarn_system_row(macos "${ZARN_MACOS}" zarn_macos)
if(NOT zarn_macos_FOUND)
    zarn_system_names(macos names)
    list(JOIN names " or " names)
    message(FATAL_ERROR "ZARN_MACOS is '${ZARN_MACOS}': set it to ${names} (cmake/machines.txt)")
endif()
set(ZARN_MACOS "${ZARN_MACOS}" CACHE STRING "The macOS processor built for (cmake/machines.txt)")
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${ZARN_MACOS})
set(ZARN_ZIG "${CMAKE_CURRENT_LIST_DIR}/../../build-zig/package/zig" CACHE FILEPATH
    "The zig whose clang compiles for macOS")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARN_ZIG ZARN_MACOS)
set(CMAKE_CXX_COMPILER "${ZARN_ZIG}" c++)
set(CMAKE_CXX_COMPILER_TARGET ${zarn_macos_target})
# GoogleTest's build, for the tests, asks for C as well.
set(CMAKE_C_COMPILER "${ZARN_ZIG}" cc)
set(CMAKE_C_COMPILER_TARGET ${zarn_macos_target})
# CMake's probe of the compiler's implicit libraries passes the linker -v,
# which zig refuses; every macOS target of the table is 64-bit.
set(CMAKE_SIZEOF_VOID_P 8)
# LLVM's archiver and ranlib at the table's version (llvm-ar-V from
# Debian's llvm-V), never the unversioned names of Debian's default LLVM:
# found afresh at each configure, so that a changed cell is a changed tool.
zarn_tool(llvm llvm-ar zarn_llvm_ar)
zarn_tool(llvm llvm-ranlib zarn_llvm_ranlib)
zarn_tool(llvm llvm-install-name-tool zarn_llvm_install_name_tool)
set(CMAKE_AR "${zarn_llvm_ar}" CACHE FILEPATH "LLVM's archiver, at the version of cmake/machines.txt" FORCE)
set(CMAKE_RANLIB "${zarn_llvm_ranlib}" CACHE FILEPATH "LLVM's ranlib, at the version of cmake/machines.txt" FORCE)
set(CMAKE_INSTALL_NAME_TOOL "${zarn_llvm_install_name_tool}" CACHE FILEPATH
    "LLVM's install_name_tool, at the version of cmake/machines.txt" FORCE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No debug map: it would name every object file by its absolute path (and
# zig's libc++ by the path of whichever tree built it first), so that two
# clones could never give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-S")
# Every link on one processor: the UUID zig writes depends on how many it
# may use (cmake/toolchains/one-processor says how).
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/one-processor")
