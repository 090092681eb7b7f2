# SPDX-License-Identifier: MIT
# What is installed, and the packages cpack makes of it: the Debian package
# (the default on POSIX), with the RPM package of the same tree where RPM
# systems run on the machine (cpack -G RPM, packaging/rpm.cmake), the static
# Linux download (ZARN_STATIC) and the Windows zip. Not the source tarball:
# packaging/make-release makes that with git archive (see the end).
include(GNUInstallDirs)

# The manual page carries the version (ZARN_VERSION, as the packages do) and
# its date (ZARN_VERSION_DATE, cmake/ZarnVersion.cmake).
configure_file(doc/zarn-starts.1 zarn-starts.1 @ONLY)
find_program(GZIP gzip)
# groff renders the Windows zip's manual, and checks the page in the tests.
find_program(GROFF groff)
# The zip's manual as plain text, with its Windows lines, without the
# overstriking that makes bold and underlined letters: groff's options
# (tests/man_page_footer.cmake renders the page with them too).
set(ZARN_MAN_TEXT_OPTIONS -t -man -Tascii -P-c -P-b -P-u -rWIN=1)

if(WIN32)
    # The Windows zip: the program, the manual as plain text (for want of
    # man), the README, the licence and the changelog side by side in one
    # folder.
    install(TARGETS zarn-starts RUNTIME DESTINATION .)
    install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
    if(GROFF)
        add_custom_command(
            OUTPUT zarn-starts.txt
            COMMAND ${GROFF} ${ZARN_MAN_TEXT_OPTIONS} zarn-starts.1 > zarn-starts.txt
            DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zarn-starts.1
            COMMENT "Rendering the manual page as text")
        add_custom_target(man_text ALL DEPENDS zarn-starts.txt)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zarn-starts.txt DESTINATION .)
    endif()
else()
    # Every POSIX tree, static or not, installs into a prefix alike.
    add_custom_command(
        OUTPUT zarn-starts.1.gz
        COMMAND ${GZIP} -9 -n -c zarn-starts.1 > zarn-starts.1.gz
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zarn-starts.1
        COMMENT "Compressing the manual page")
    add_custom_target(man_page ALL DEPENDS zarn-starts.1.gz)
    install(TARGETS zarn-starts RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zarn-starts.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(ZARN_STATIC AND NOT WIN32)
    # The static download's folder, flat: the program, the manual, the
    # README, the licence and the changelog side by side. Its own component,
    # which no plain install takes: cpack alone stages it (below).
    install(TARGETS zarn-starts RUNTIME DESTINATION . COMPONENT download EXCLUDE_FROM_ALL)
    install(FILES README.md LICENSE CHANGELOG.md ${CMAKE_CURRENT_BINARY_DIR}/zarn-starts.1
        DESTINATION . COMPONENT download EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME zarn-starts)
# The whole version (CMakeLists.txt), a development one's commit too.
set(CPACK_PACKAGE_VERSION "${ZARN_VERSION}")
set(CPACK_PACKAGE_VENDOR "${ZARN_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION "zarn-starts reads one map in the Zarn map format, from a file or from
standard input, and prints the column, row and latitude of every start
tile. It reads the map in one forward pass through a fixed buffer, so a
map of any size works, through a pipe too, in the same small memory.")
# The machine, as the downloads, Debian and RPM name it, and what the release
# makes for it: its row of cmake/machines.txt (zarn_this_machine, in
# CMakeLists.txt), or for Windows the windows row the toolchain was made of
# (ZARN_WINDOWS, cmake/toolchains/mingw.cmake). A tree without a row makes no
# package: its cpack says so (packaging/cpack_options.cmake.in), rather than
# making CPack's own defaults.
# The files' names are zarn_machine_makes's, which the release's list of
# files is made of as well.
set(zarn_download_arch "")
set(zarn_debian_arch "")
set(zarn_rpm_arch "")
if(zarn_target_FOUND)
    zarn_machine_makes(${zarn_target_name} "${ZARN_VERSION}" zarn_makes)
    if(zarn_makes_static)
        set(zarn_download_arch ${zarn_target_name})
    endif()
    if(zarn_makes_deb)
        set(zarn_debian_arch ${zarn_target_debian})
    endif()
    if(zarn_makes_rpm)
        set(zarn_rpm_arch ${zarn_target_rpm})
    endif()
endif()
set(ZARN_DEPENDS_FROM_PROGRAM OFF)
set(ZARN_NO_PACKAGE "")
set(zarn_no_row "the machine built for, whose C library's multiarch tuple is "
                "'${CMAKE_CXX_LIBRARY_ARCHITECTURE}', is no row of cmake/machines.txt")
if(WIN32)
    zarn_system_row(windows "${ZARN_WINDOWS}" zarn_windows)
    if(zarn_windows_FOUND)
        set(CPACK_GENERATOR ZIP)
        zarn_system_file(windows "${ZARN_WINDOWS}" "${ZARN_VERSION}" zarn_windows_file)
        string(REGEX REPLACE "[.]zip$" "" CPACK_PACKAGE_FILE_NAME "${zarn_windows_file}")
    else()
        set(ZARN_NO_PACKAGE "ZARN_WINDOWS ('${ZARN_WINDOWS}') names no windows row of cmake/machines.txt")
    endif()
elseif(ZARN_STATIC)
    # A static tree for a machine without a download still builds, tests and
    # installs: only cpack has no name to give its file.
    if(zarn_download_arch)
        set(CPACK_GENERATOR TGZ)
        string(REGEX REPLACE "[.]tar[.]gz$" "" CPACK_PACKAGE_FILE_NAME "${zarn_makes_static}")
        # The download's folder alone, not the prefix's layout.
        set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};download;/")
    elseif(zarn_target_FOUND)
        set(ZARN_NO_PACKAGE "the row of ${zarn_target_name} in cmake/machines.txt makes no static download")
    else()
        set(ZARN_NO_PACKAGE "${zarn_no_row}")
    endif()
elseif(zarn_debian_arch)
    # The Debian package, and the RPM package of the same tree where RPM
    # systems run on the machine (cpack -G RPM).
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME "${zarn_makes_deb}")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${zarn_debian_arch})
    # dpkg-shlibdeps reads only this machine's own programs: for a cross
    # build the dependency on the C library is read from the program itself
    # when cpack runs (packaging/libc_depends.cmake), as it is for this
    # machine's where dpkg-shlibdeps is not on PATH then
    # (packaging/cpack_options.cmake.in).
    if(CMAKE_CROSSCOMPILING)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
        set(ZARN_DEPENDS_FROM_PROGRAM ON)
    else()
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    endif()
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZARN_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    if(zarn_rpm_arch)
        include(packaging/rpm.cmake)
        set(CPACK_RPM_FILE_NAME "${zarn_makes_rpm}")
    endif()
elseif(APPLE)
    set(ZARN_NO_PACKAGE "the macOS download is both halves' programs in one, which packaging/make-release makes")
elseif(zarn_target_FOUND)
    set(ZARN_NO_PACKAGE "the row of ${zarn_target_name} in cmake/machines.txt makes no Debian package, "
                        "only the static download (ZARN_STATIC=ON)")
else()
    set(ZARN_NO_PACKAGE "${zarn_no_row}")
endif()
if(ZARN_NO_PACKAGE)
    string(REPLACE ";" "" ZARN_NO_PACKAGE "${ZARN_NO_PACKAGE}")
    message(STATUS "zarn-starts: cpack makes no package here: ${ZARN_NO_PACKAGE}")
endif()
# Read by cpack when it runs (packaging/cpack_options.cmake.in): the time
# stamps, Debian's copyright file and changelog, which only the Debian
# package carries, a cross package's dependency, the zip's manual, and why a
# tree makes no package.
set(ZARN_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
configure_file(packaging/cpack_options.cmake.in cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack_options.cmake")
# The source tarball is what is committed, made by git archive
# (packaging/make-release). cpack's package_source would pack the work tree,
# untracked files and all: its configuration goes aside, and the file that
# target reads says where the tarball comes from instead.
set(CPACK_SOURCE_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackSourceConfig-unused.cmake")
include(CPack)
file(WRITE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake"
    "message(FATAL_ERROR \"The source tarball is what is committed: packaging/make-release \"\n"
    "    \"makes it with git archive (git archive --prefix=zarn-starts-${ZARN_VERSION}/ HEAD).\")\n")
