# SPDX-License-Identifier: MIT
# 32-bit ARM Linux (armhf, 32-bit size_t), Debian's g++-arm-linux-gnueabihf; run under qemu-arm.
set(ZARN_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZARN_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
