# SPDX-License-Identifier: MIT
# This machine's own system, compiled by Debian's GCC at the version of the
# table's gcc row (cmake/machines.txt): g++-V and gcc-V. CI's trees of this
# machine (the ci, package, portable and static presets) give it, so that a
# changed cell is a changed compiler for them; the release and debug presets
# of the quick start take the system's own c++, whatever GCC or clang it is.
include(${CMAKE_CURRENT_LIST_DIR}/../ZarnMachines.cmake)
zarn_tool_name(gcc gcc CMAKE_C_COMPILER)
zarn_tool_name(gcc g++ CMAKE_CXX_COMPILER)
