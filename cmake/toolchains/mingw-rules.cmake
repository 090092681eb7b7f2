# SPDX-License-Identifier: MIT
# The rules of the Windows tree after CMake's own for GNU on Windows
# (CMAKE_USER_MAKE_RULES_OVERRIDE, set by mingw.cmake beside this file): the
# include folders go on the compiler's command line, not in a response file.
# CMake writes that file escaped for make and for the shell ("\$$" for a
# "$"), and the compiler, which reads it as it is, then looks in a folder
# that does not exist, wherever the tree's path holds a "$".
foreach(lang IN ITEMS C CXX RC)
    set(CMAKE_${lang}_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
endforeach()
