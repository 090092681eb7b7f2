# SPDX-License-Identifier: MIT
# s390x Linux (64-bit big-endian), Debian's g++-s390x-linux-gnu; run under qemu-s390x.
set(ZARN_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZARN_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
