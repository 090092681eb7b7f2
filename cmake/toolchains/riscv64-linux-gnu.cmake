# SPDX-License-Identifier: MIT
# 64-bit RISC-V Linux, Debian's g++-riscv64-linux-gnu; run under qemu-riscv64.
set(ZARN_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(ZARN_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
