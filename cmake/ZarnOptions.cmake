# SPDX-License-Identifier: MIT
# The options of the build, in one block. The toolchain files, which run
# before this one, declare their own: ZARN_MACHINE in linux.cmake (declared
# here too, for a build without it), ZARN_MACOS and ZARN_ZIG in
# zig-macos.cmake, ZARN_WINDOWS in mingw.cmake; CMakeLists.txt declares
# ZARN_RELEASE_CHECKS, which makes the tree of a release's checks and builds
# nothing, and that tree's packaging/checks/CMakeLists.txt ZARN_RELEASE and
# ZARN_OTHER_RELEASE. Those are all the options.
# The other entries of a tree's cache are: CMake's own (CMAKE_*, the
# toolchain files' programs among them; CMakeLists.txt makes
# CMAKE_BUILD_TYPE Release when none is given) and CPack's (CPACK_SOURCE_*);
# the version CMakeLists.txt computes (ZARN_VERSION, internal); the programs
# found: GROFF and GZIP (packaging/packaging.cmake), ZARN_GIT
# (ZarnVersion.cmake, tests/CMakeLists.txt) and SHELLCHECK
# (tests/CMakeLists.txt); the results of the checks of the compiler and the
# system, internal: ZARN_HAVE_* (ZarnBuildFlags.cmake, ZarnFeatures.cmake)
# and ZARN_EXTENDED_FLOAT_EVALUATION; GoogleTest's: GTest_DIR (its search),
# and where tests/CMakeLists.txt builds a copy of its own, that copy's
# options (gtest_*, and BUILD_GMOCK and INSTALL_GTEST, which it turns off).
# git grep -n -E 'option\(|CACHE|find_program|find_package|check_' lists
# where they come from.
option(BUILD_TESTING "Build the tests" ON)
option(ZARN_REQUIRE_TESTS "Fail the configuration when GoogleTest is missing" OFF)
option(ZARN_WERROR "Treat warnings as errors" OFF)
option(ZARN_HARDEN "Build with stack protector, fortify, stack clash and control-flow protection, full RELRO, PIE and a stack that is not executable" ON)
option(ZARN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZARN_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(ZARN_BENCH "Build the benchmark tools (bench/run turns it on)" OFF)
option(ZARN_PORTABLE "Use none of the optional system features (posix_fadvise, F_SETPIPE_SZ)" OFF)
option(ZARN_STATIC_LIBSTDCXX "Link the C++ runtime (libstdc++, and libgcc but where the machine's row says shared) into zarn-starts, with GCC or clang; not on macOS" ON)
option(ZARN_STATIC "Link zarn-starts with no shared library at all (a static PIE where the toolchain makes one); cpack packs it as the Linux download's folder" OFF)
set(ZARN_MAINTAINER "zarn-starts developers <zarn-starts@example.org>"
    CACHE STRING "Maintainer contact written into the Debian package and its changelog, and the RPM package's packager and changelog")
set(ZARN_HOMEPAGE "https://example.org/zarn-starts"
    CACHE STRING "The project's home page, written into the RPM package")
set(ZARN_MACHINE "" CACHE STRING
    "The machine of cmake/machines.txt built for (cmake/toolchains/linux.cmake sets it); empty: found by the C library")
