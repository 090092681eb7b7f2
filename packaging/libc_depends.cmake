# SPDX-License-Identifier: MIT
# The Debian dependency of a program on the C library, read from the program
# itself: "libc6 (>= V)", V the newest GLIBC_ symbol version it asks for,
# and where it asks for GCC's libgcc_s.so.1, "libgcc-s1 (>= G)", G the
# newest GCC_ version it asks for as that package's symbols file writes it
# (GCC_4.2.0 as 4.2). Stops if it asks for any other shared library than
# these and libc6's own (libc, libm and the dynamic loader, named ld-linux*,
# ld or ld64 by processor). Set ZARN_PROGRAM and ZARN_READELF; sets
# ZARN_LIBC_DEPENDS. With -P, prints it. readelf runs in the C locale: its
# words ("Shared library", "Name") are read here, and another locale
# translates them.
# ZARN_READELF: a path, or a name looked for on PATH.
set(zarn_readelf "${ZARN_READELF}")
if(ZARN_READELF AND NOT IS_ABSOLUTE "${ZARN_READELF}")
    find_program(zarn_readelf_found "${ZARN_READELF}" NO_CACHE)
    set(zarn_readelf "${zarn_readelf_found}")
endif()
if(NOT zarn_readelf OR NOT EXISTS "${zarn_readelf}")
    message(FATAL_ERROR "The dependency on the C library is read from the program with readelf, "
                        "which is not there ('${ZARN_READELF}'): install binutils")
endif()
set(ZARN_READELF "${zarn_readelf}")
if(NOT EXISTS "${ZARN_PROGRAM}")
    message(FATAL_ERROR "The dependency on the C library is read from the program, "
                        "which is not there: ${ZARN_PROGRAM}")
endif()
execute_process(COMMAND env LC_ALL=C "${ZARN_READELF}" --wide --dynamic "${ZARN_PROGRAM}"
    OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(libgcc_s FALSE)
foreach(library IN LISTS needed)
    string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" library "${library}")
    if(library STREQUAL "libgcc_s.so.1")
        set(libgcc_s TRUE)
    elseif(NOT library MATCHES "^(libc|libm|ld-linux[-a-z0-9_]*|ld|ld64)\\.so\\.[0-9]+$")
        message(FATAL_ERROR "${ZARN_PROGRAM} needs ${library}, which is not libc6's")
    endif()
endforeach()
execute_process(COMMAND env LC_ALL=C "${ZARN_READELF}" --wide --version-info "${ZARN_PROGRAM}"
    OUTPUT_VARIABLE versions COMMAND_ERROR_IS_FATAL ANY)
# The newest version named NAME_X.Y... in the program's version needs, as
# X.Y... (`digits`: the pattern of the part kept), or empty.
function(zarn_newest_version name digits out_var)
    string(REGEX MATCHALL "Name: ${name}_[0-9.]+" names "${versions}")
    set(newest "")
    foreach(found IN LISTS names)
        string(REGEX REPLACE "Name: ${name}_(${digits}).*" "\\1" version "${found}")
        if(NOT newest OR version VERSION_GREATER newest)
            set(newest "${version}")
        endif()
    endforeach()
    set(${out_var} "${newest}" PARENT_SCOPE)
endfunction()
zarn_newest_version(GLIBC "[0-9.]+" newest)
if(NOT newest)
    message(FATAL_ERROR "${ZARN_PROGRAM} asks for no GLIBC_ version")
endif()
set(ZARN_LIBC_DEPENDS "libc6 (>= ${newest})")
if(libgcc_s)
    # Debian's libgcc-s1 versions are GCC's major.minor.
    zarn_newest_version(GCC "[0-9]+\\.[0-9]+" newest)
    if(NOT newest)
        message(FATAL_ERROR "${ZARN_PROGRAM} needs libgcc_s.so.1 but asks for no GCC_ version")
    endif()
    string(APPEND ZARN_LIBC_DEPENDS ", libgcc-s1 (>= ${newest})")
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    message("${ZARN_LIBC_DEPENDS}")
endif()
