# SPDX-License-Identifier: MIT
# zarn_options: warnings, hardening and code generation shared by every
# target of the project. Every flag is tested the way the build will use it:
# with warnings as errors, so that a flag the target accepts but ignores
# ("argument unused during compilation") is left out.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

add_library(zarn_options INTERFACE)
if(MSVC)
    target_compile_options(zarn_options INTERFACE /W4 /utf-8 $<$<BOOL:${ZARN_WERROR}>:/WX>)
    target_compile_definitions(zarn_options INTERFACE _CRT_SECURE_NO_WARNINGS)
else()
    target_compile_options(zarn_options INTERFACE
        -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wformat=2
        $<$<BOOL:${ZARN_WERROR}>:-Werror>)
endif()

# Every check below compiles and links with warnings as errors.
set(CMAKE_REQUIRED_FLAGS -Werror)

# Hardening, as Debian builds its packages (dpkg-buildflags): each flag where
# the compiler and the target have it.
if(ZARN_HARDEN AND NOT MSVC)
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
    target_link_options(zarn_options INTERFACE -static)
elseif(MSVC)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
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
    target_compile_options(zarn_options INTERFACE ${zarn_sanitizers})
    target_link_options(zarn_options INTERFACE ${zarn_sanitizers})
endif()
if(ZARN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZARN_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    target_compile_options(zarn_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# How zarn-starts itself is linked (zarn_tool_link_options): alone when
# ZARN_STATIC asks for it, else with the C++ runtime inside. The static flag
# goes among the libraries (zarn_tool_link_libraries), after the -pie that
# CMake puts in for a PIE, which would otherwise win over it.
set(zarn_tool_link_options "")
set(zarn_tool_link_libraries "")
if(MINGW)
    # wmain takes the arguments as UTF-16 (MSVC finds wmain by itself).
    list(APPEND zarn_tool_link_options -municode)
elseif(ZARN_STATIC)
    if(ZARN_HARDEN)
        check_linker_flag(CXX -static-pie ZARN_HAVE_STATIC_PIE)
    endif()
    if(ZARN_HAVE_STATIC_PIE)
        list(APPEND zarn_tool_link_libraries -static-pie)
    else()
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
    list(APPEND zarn_tool_link_options -static-libstdc++)
    if(NOT zarn_machine_libgcc STREQUAL "shared")
        list(APPEND zarn_tool_link_options -static-libgcc)
    endif()
    list(APPEND zarn_tool_link_options $<$<BOOL:${ZARN_HAVE_AS_NEEDED}>:-Wl,--as-needed>)
endif()
unset(CMAKE_REQUIRED_FLAGS)
