# SPDX-License-Identifier: MIT
# 64-bit little-endian MIPS Linux (Debian's mips64el), Debian's
# g++-mips64el-linux-gnuabi64; run under qemu-mips64el.
set(ZARN_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(ZARN_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
