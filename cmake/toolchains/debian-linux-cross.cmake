# SPDX-License-Identifier: MIT
# What every Debian cross build for Linux shares; the toolchain file of each
# target sets ZARN_TRIPLET (the compiler's prefix and sysroot),
# CMAKE_SYSTEM_PROCESSOR and ZARN_QEMU (the qemu-user command that runs it),
# or ZARN_RUNNER where the target's programs run natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ZARN_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZARN_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ZARN_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(ZARN_RUNNER)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARN_RUNNER})
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARN_QEMU};-L;/usr/${ZARN_TRIPLET})
endif()
