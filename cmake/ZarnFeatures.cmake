# SPDX-License-Identifier: MIT
# What the system offers, by feature test rather than by the system's name:
# a new system gets the portable path without anyone naming it. ZARN_PORTABLE
# answers no to every test, which builds and tests the path a system without
# Linux's extras takes. Each ZARN_HAVE_<feature> ends as 0 or 1.
include(CheckCXXSourceCompiles)
include(CheckSymbolExists)

if(ZARN_PORTABLE)
    set(ZARN_HAVE_POSIX_FADVISE 0)
    set(ZARN_HAVE_F_SETPIPE_SZ 0)
    set(ZARN_HAVE_TARGET_CLONES 0)
else()
    if(NOT WIN32)
        check_symbol_exists(posix_fadvise fcntl.h ZARN_HAVE_POSIX_FADVISE)
        set(CMAKE_REQUIRED_DEFINITIONS -D_GNU_SOURCE)
        check_symbol_exists(F_SETPIPE_SZ fcntl.h ZARN_HAVE_F_SETPIPE_SZ)
        unset(CMAKE_REQUIRED_DEFINITIONS)
    endif()
    # target_clones needs ifunc, which Mach-O and PE lack, and an x86 target;
    # a compiler that only warns and ignores it does not have it.
    set(CMAKE_REQUIRED_FLAGS -Werror)
    check_cxx_source_compiles([[
        #if !defined(__x86_64__) && !defined(__i386__)
        #error "an AVX2 clone needs an x86 target"
        #endif
        __attribute__((target_clones("avx2", "default"))) int pick() { return 1; }
        int main() { return pick() - 1; }]] ZARN_HAVE_TARGET_CLONES)
    unset(CMAKE_REQUIRED_FLAGS)
endif()
foreach(feature POSIX_FADVISE F_SETPIPE_SZ TARGET_CLONES)
    if(ZARN_HAVE_${feature})
        set(ZARN_HAVE_${feature} 1)
    else()
        set(ZARN_HAVE_${feature} 0)
    endif()
endforeach()
message(STATUS "zarn-starts: posix_fadvise ${ZARN_HAVE_POSIX_FADVISE}, F_SETPIPE_SZ "
               "${ZARN_HAVE_F_SETPIPE_SZ}, target_clones ${ZARN_HAVE_TARGET_CLONES}")
