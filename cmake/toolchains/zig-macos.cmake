# SPDX-License-Identifier: MIT
# What both macOS builds share: zig's clang, which carries Darwin's libc
# headers and links Mach-O, as the compiler (cmake/toolchains/install-zig
# brings the exact zig this is checked with). The toolchain file of each
# target sets CMAKE_SYSTEM_PROCESSOR and ZARN_ZIG_TARGET. A build check: no
# Mac runs the programs here.
set(CMAKE_SYSTEM_NAME Darwin)
set(ZARN_ZIG "${CMAKE_CURRENT_LIST_DIR}/../../build-zig/package/zig" CACHE FILEPATH
    "The zig whose clang compiles for macOS")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARN_ZIG ZARN_ZIG_TARGET)
set(CMAKE_CXX_COMPILER "${ZARN_ZIG}" c++)
set(CMAKE_CXX_COMPILER_TARGET ${ZARN_ZIG_TARGET})
# CMake's probe of the compiler's implicit libraries passes the linker -v,
# which zig refuses; both targets are 64-bit.
set(CMAKE_SIZEOF_VOID_P 8)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No debug map: it would name every object file by its absolute path (and
# zig's libc++ by the path of whichever tree built it first), so that two
# clones could never give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-S")
