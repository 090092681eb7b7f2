# SPDX-License-Identifier: MIT
# What the system offers, by feature test rather than by the system's name:
# a new system gets the portable path without anyone naming it. ZARN_PORTABLE
# answers no to every test, which builds and tests the path a system without
# Linux's extras takes. Each ZARN_HAVE_<feature> ends as 0 or 1.
include(CheckSymbolExists)

if(ZARN_PORTABLE)
    set(ZARN_HAVE_POSIX_FADVISE 0)
    set(ZARN_HAVE_F_SETPIPE_SZ 0)
elseif(NOT WIN32)
    check_symbol_exists(posix_fadvise fcntl.h ZARN_HAVE_POSIX_FADVISE)
    set(CMAKE_REQUIRED_DEFINITIONS -D_GNU_SOURCE)
    check_symbol_exists(F_SETPIPE_SZ fcntl.h ZARN_HAVE_F_SETPIPE_SZ)
    unset(CMAKE_REQUIRED_DEFINITIONS)
endif()
foreach(feature POSIX_FADVISE F_SETPIPE_SZ)
    if(ZARN_HAVE_${feature})
        set(ZARN_HAVE_${feature} 1)
    else()
        set(ZARN_HAVE_${feature} 0)
    endif()
endforeach()
message(STATUS "zarn-starts: posix_fadvise ${ZARN_HAVE_POSIX_FADVISE}, F_SETPIPE_SZ "
               "${ZARN_HAVE_F_SETPIPE_SZ}")
