# SPDX-License-Identifier: MIT
# zarn_options: warnings, hardening and code generation shared by every
# target of the project, for GCC and clang (mingw-w64's GCC on Windows, zig's
# clang for macOS). Every flag is tested the way the build will use it, with
# warnings as errors, so that a flag the target accepts but ignores
# ("argument unused during compilation") counts as missing: a flag the build
# can do without (a warning, a hardening flag, -ffile-prefix-map,
# --as-needed) is left out where it is missing; one it cannot do without (the
# sanitizers, libFuzzer's instrumentation, -mpc64, -municode, the static
# links) stops the configuration, naming the flag.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Every check below compiles and links with warnings as errors.
set(CMAKE_REQUIRED_FLAGS -Werror)

# Whether a program compiles and links with the flags (words separated by
# spaces): on its compile and its link line, or with LINK on its link line
# alone, as the build passes a flag that only the link reads (clang refuses
# one on a compile line as unused). The answer is cached in ZARN_HAVE<the
# flags as an identifier>, and is in out_var too.
function(zarn_check_flags flags out_var)
    string(MAKE_C_IDENTIFIER "ZARN_HAVE ${flags}" have)
    if(ARGN STREQUAL "LINK")
        separate_arguments(CMAKE_REQUIRED_LINK_OPTIONS UNIX_COMMAND "${flags}")
    else()
        set(CMAKE_REQUIRED_FLAGS "-Werror ${flags}")
    endif()
    check_cxx_source_compiles("int main() { return 0; }" ${have})
    set(${out_var} ${${have}} PARENT_SCOPE)
endfunction()
# The same for flags the build cannot do without: the configuration stops.
function(zarn_require_flags flags why)
    zarn_check_flags("${flags}" have ${ARGN})
    if(NOT have)
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot compile and link with ${flags}, "
                            "which ${why} needs")
    endif()
endfunction()

add_library(zarn_options INTERFACE)
foreach(flag -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wformat=2)
    zarn_check_flags(${flag} have)
    if(have)
        target_compile_options(zarn_options INTERFACE ${flag})
    endif()
endforeach()
target_compile_options(zarn_options INTERFACE $<$<BOOL:${ZARN_WERROR}>:-Werror>)

# Hardening: what Debian 12's dpkg-buildflags gives its packages with
# hardening=+all (stack protector, fortify, RELRO, immediate binding; PIE is
# its compiler's default), and beyond it stack clash and control-flow
# protection and a stack marked not executable; each flag where the compiler
# and the target have it.
if(ZARN_HARDEN)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "ZARN_HAVE${flag}" have)
        set(CMAKE_REQUIRED_LINK_OPTIONS ${flag})
        check_cxx_compiler_flag(${flag} ${have})
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(${have})
            target_compile_options(zarn_options INTERFACE ${flag})
            target_link_options(zarn_options INTERFACE ${flag})
        endif()
    endforeach()
    # Fortify checks need optimisation, and fight the sanitizers' own checks.
    if(NOT ZARN_SANITIZE AND NOT ZARN_FUZZ)
        set(CMAKE_REQUIRED_FLAGS "-Werror -O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2")
        check_cxx_source_compiles([[
            #include <cstdio>
            int main(int argc, char** argv) {
                char text[16];
                std::snprintf(text, sizeof text, "%d %s", argc, argv[0]);
                return text[0];
            }]] ZARN_HAVE_FORTIFY_SOURCE)
        set(CMAKE_REQUIRED_FLAGS -Werror)
        if(ZARN_HAVE_FORTIFY_SOURCE)
            target_compile_options(zarn_options INTERFACE
                $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
        endif()
    endif()
    # Full RELRO and a stack that is not executable are properties of ELF; a
    # Mach-O or PE linker that takes the flags quietly would only pretend.
    # The stack is marked so on every ELF target, since on MIPS it is not by
    # default: Debian's glibc there marks its own objects, crt1.o too, as
    # wanting an executable stack, for the kernels before Linux 4.8, whose
    # floating-point emulator ran the instruction of a branch's delay slot
    # from a copy on the user's stack; 4.8 and later keep it elsewhere.
    if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        foreach(flag -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
            string(MAKE_C_IDENTIFIER "ZARN_HAVE${flag}" have)
            check_linker_flag(CXX ${flag} ${have})
            if(${have})
                target_link_options(zarn_options INTERFACE ${flag})
            endif()
        endforeach()
    endif()
endif()

# Builds of the same source in different folders give the same bytes.
check_cxx_compiler_flag(-ffile-prefix-map=a=b ZARN_HAVE_FILE_PREFIX_MAP)
if(ZARN_HAVE_FILE_PREFIX_MAP)
    target_compile_options(zarn_options INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

if(MINGW)
    # Every program of a Windows build runs on its own, with no runtime DLLs.
    zarn_require_flags(-static "a Windows program without runtime DLLs" LINK)
    target_link_options(zarn_options INTERFACE -static)
endif()
# Every target prints the same latitudes. Where floating point is the x87
# unit's (32-bit x86 without SSE2 arithmetic: FLT_EVAL_METHOD 2), each
# operation is carried in extended precision and a quotient near a decimal
# tie can print the other neighbour. -mpc64 links start-up code that sets the
# unit's precision to a double's 53 bits, so every step rounds as a double
# does, with x87 instructions alone: the program still runs on a processor
# without SSE2. It goes on the link of every program, the tests' too.
check_cxx_source_compiles([[
    #if __FLT_EVAL_METHOD__ != 2
    #error double arithmetic is double already
    #endif
    int main() { return 0; }]] ZARN_EXTENDED_FLOAT_EVALUATION)
if(ZARN_EXTENDED_FLOAT_EVALUATION)
    check_linker_flag(CXX -mpc64 ZARN_HAVE_MPC64)
    if(NOT ZARN_HAVE_MPC64)
        message(FATAL_ERROR "this compiler evaluates double arithmetic in extended precision "
                            "and cannot link -mpc64: the latitudes would differ from other targets")
    endif()
    target_link_options(zarn_options INTERFACE -mpc64)
endif()
# Files beyond 2 GiB on 32-bit systems too.
target_compile_definitions(zarn_options INTERFACE _FILE_OFFSET_BITS=64)
# AddressSanitizer's own exit status would otherwise be 1, the tool's failure
# status, and a memory error could pass as an expected failure: the tests run
# with this environment.
set(ZARN_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=exitcode=86:detect_leaks=1;UBSAN_OPTIONS=exitcode=87:print_stacktrace=1")
if(ZARN_SANITIZE OR ZARN_FUZZ)
    set(zarn_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    list(JOIN zarn_sanitizers " " flags)
    zarn_require_flags("${flags}" "ZARN_SANITIZE (or ZARN_FUZZ)")
    target_compile_options(zarn_options INTERFACE ${zarn_sanitizers})
    target_link_options(zarn_options INTERFACE ${zarn_sanitizers})
endif()
if(ZARN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZARN_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    list(JOIN zarn_sanitizers " " flags)
    zarn_require_flags("${flags} -fsanitize=fuzzer-no-link" ZARN_FUZZ)
    target_compile_options(zarn_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# How zarn-starts itself is linked (zarn_tool_link_options): alone when
# ZARN_STATIC asks for it, else with the C++ runtime inside. The static flag
# goes among the libraries (zarn_tool_link_libraries), after the -pie that
# CMake puts in for a PIE, which would otherwise win over it.
set(zarn_tool_link_options "")
set(zarn_tool_link_libraries "")
if(MINGW)
    # wmain takes the arguments as UTF-16; -municode links the start-up code
    # that calls it, so its test program is a wmain.
    set(CMAKE_REQUIRED_LINK_OPTIONS -municode)
    check_cxx_source_compiles("int wmain(int, wchar_t**) { return 0; }" ZARN_HAVE_MUNICODE)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(NOT ZARN_HAVE_MUNICODE)
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot link a wmain with -municode")
    endif()
    list(APPEND zarn_tool_link_options -municode)
elseif(ZARN_STATIC)
    if(ZARN_HARDEN)
        check_linker_flag(CXX -static-pie ZARN_HAVE_STATIC_PIE)
    endif()
    if(ZARN_HAVE_STATIC_PIE)
        list(APPEND zarn_tool_link_libraries -static-pie)
    else()
        zarn_require_flags(-static ZARN_STATIC LINK)
        list(APPEND zarn_tool_link_libraries -static)
    endif()
elseif(ZARN_STATIC_LIBSTDCXX AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    # The tool uses next to nothing of the C++ runtime; mapping the shared one
    # would add to its memory (HACKING.md, How a run goes, has the bench/run
    # command that shows how much).
    # GCC and clang both link GCC's libstdc++ and libgcc statically on
    # request; on macOS the C++ runtime is the system's own.
    # On a machine whose row says "shared" for libgcc (cmake/machines.txt),
    # libgcc is the system's shared libgcc_s.so.1 instead: there libstdc++'s
    # floating-point to_chars carries exception tables, so the tool links
    # libgcc's unwinder, and GCC 12's static one (libgcc_eh) looks up unwind
    # tables with _dl_find_object, which glibc 2.35 brought. The shared one,
    # which every glibc system has, unwinds the tool as it does every other
    # program there, and asks for no newer C library than its own system's.
    check_linker_flag(CXX "-Wl,--as-needed" ZARN_HAVE_AS_NEEDED)
    set(flags -static-libstdc++)
    if(NOT zarn_target_libgcc STREQUAL "shared")
        list(APPEND flags -static-libgcc)
    endif()
    list(JOIN flags " " joined)
    zarn_require_flags("${joined}" "ZARN_STATIC_LIBSTDCXX (OFF links the shared C++ runtime)" LINK)
    list(APPEND zarn_tool_link_options ${flags})
    list(APPEND zarn_tool_link_options $<$<BOOL:${ZARN_HAVE_AS_NEEDED}>:-Wl,--as-needed>)
endif()
unset(CMAKE_REQUIRED_FLAGS)
