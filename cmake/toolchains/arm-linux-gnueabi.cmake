# SPDX-License-Identifier: MIT
# 32-bit ARM Linux with software floating point (Debian's armel, ARMv5TE and
# later: the Raspberry Pi Zero and Pi 1 among them), Debian's
# g++-arm-linux-gnueabi; run under qemu-arm as an ARM1176, the Pi Zero's core.
set(ZARN_TRIPLET arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5te)
set(ZARN_QEMU qemu-arm -cpu arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
