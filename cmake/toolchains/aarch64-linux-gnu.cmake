# SPDX-License-Identifier: MIT
# aarch64 Linux, Debian's g++-aarch64-linux-gnu; run under qemu-aarch64.
set(ZARN_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZARN_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
