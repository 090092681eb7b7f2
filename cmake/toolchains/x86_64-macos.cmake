# SPDX-License-Identifier: MIT
# macOS on Intel processors, compiled and linked with zig's clang.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZARN_ZIG_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
