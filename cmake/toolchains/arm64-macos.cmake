# SPDX-License-Identifier: MIT
# macOS on Apple silicon, compiled and linked with zig's clang.
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(ZARN_ZIG_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
