# SPDX-License-Identifier: MIT
# 32-bit x86 Linux (Debian's i386), Debian's g++-i686-linux-gnu. An x86-64
# kernel runs its programs natively; the cross C library's own loader starts
# them, with the cross libraries, so that no i386 system libraries are needed.
set(ZARN_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZARN_RUNNER /usr/${ZARN_TRIPLET}/lib/ld-linux.so.2 --library-path /usr/${ZARN_TRIPLET}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
