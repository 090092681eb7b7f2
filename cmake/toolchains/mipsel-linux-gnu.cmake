# SPDX-License-Identifier: MIT
# 32-bit little-endian MIPS Linux (Debian's mipsel), Debian's
# g++-mipsel-linux-gnu; run under qemu-mipsel.
set(ZARN_TRIPLET mipsel-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(ZARN_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
