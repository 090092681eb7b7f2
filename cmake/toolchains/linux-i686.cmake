# SPDX-License-Identifier: MIT
# Read by linux.cmake for 32-bit x86. Its test trees run natively, which an
# x86-64 kernel can: the cross C library's own loader starts each program
# with the cross libraries, so that no 32-bit system libraries are needed.
# qemu-i386 (7.2) runs the tool well, but the child of every fork of the
# test programs spins before it reaches exec, so the tests cannot run under
# it; the downloads run under it all the same, on the oldest processor.
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/${zarn_target_triplet}/lib/ld-linux.so.2 --library-path /usr/${zarn_target_triplet}/lib)
