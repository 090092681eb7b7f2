# SPDX-License-Identifier: MIT
# 64-bit little-endian POWER Linux (Debian's ppc64el), Debian's
# g++-powerpc64le-linux-gnu; run under qemu-ppc64le.
set(ZARN_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(ZARN_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
