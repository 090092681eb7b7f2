# SPDX-License-Identifier: MIT
# This machine's own system, compiled by Debian's clang at the version of the
# table's llvm row (cmake/machines.txt): clang++-V and clang-V, from
# Debian's clang-V. The clang and fuzz presets give it; a changed cell is a
# changed compiler for them.
include(${CMAKE_CURRENT_LIST_DIR}/../ZarnMachines.cmake)
zarn_tool_name(llvm clang CMAKE_C_COMPILER)
zarn_tool_name(llvm clang++ CMAKE_CXX_COMPILER)
