#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of the macOS download, a universal program, and of each of its
# halves: macos.bash CHECK [HALF], HALF a macos row's name (common.bash says
# how they run).
# shellcheck source=packaging/checks/common.bash
source "$(dirname "$0")/common.bash"

download() {
    tarball=$release/$(named "$macos_file")
    unpacked=$work/macos/$(basename "$tarball" .tar.gz)
    macos=$unpacked/zarn-starts
    echo "--- $(basename "$tarball")"
}
unpack() {
    download
    mkdir "$work/macos" && tar -xzf "$tarball" -C "$work/macos"
}
# The half's load commands, as llvm-objdump reads them.
headers() {  # what to ask for (--private-headers, --dylibs-used, ...)
    "$objdump_macho" --macho "$1" --arch "$machine" "$macos"
}

check_modes() {
    download
    tar -tvzf "$tarball" | awk '{ print $1, $6 }' | expect_modes "$(basename "$tarball")" "$the_program"
}

check_times() {
    download
    expect_tar_times "$(basename "$tarball")" "$tarball"
}

check_files() {
    unpack
    expect_folder "$unpacked" "the program"
}

# One program, both halves.
check_universal() {
    unpack
    file "$macos"
    "$lipo" "$macos" -verify_arch "${macos_halves[@]}"
    echo "universal: $("$lipo" "$macos" -archs)"
}

check_signature() {
    unpack
    headers --private-headers | grep -q "cmd LC_CODE_SIGNATURE" ||
        { echo "the $machine half carries no code signature"; exit 1; }
    echo "$machine: carries LC_CODE_SIGNATURE"
}

# The macOS version of the half, its minos cell (readme_lists_every_download
# checks the README's).
check_minos() {
    local found
    unpack
    found=$(headers --private-headers |
        awk '/cmd LC_BUILD_VERSION/ { b = 1 } b && $1 == "minos" { print $2; exit }')
    [ "$found" = "${minos[$machine]}" ] || { echo "$machine: minos $found, not ${minos[$machine]}"; exit 1; }
    echo "$machine: minos $found"
}

check_stack() {
    unpack
    headers --private-header | grep -q ALLOW_STACK_EXECUTION &&
        { echo "$machine: the stack is executable (MH_ALLOW_STACK_EXECUTION)"; exit 1; }
    echo "$machine: stack not executable"
}

check_libraries() {
    local libraries
    unpack
    libraries=$(headers --dylibs-used | tail -n +2 | awk '{ print $1 }')
    echo "$machine: links ${libraries//$'\n'/ }"
    if grep -v '^/usr/lib/' <<< "$libraries"; then
        echo "$machine: links a library outside /usr/lib"
        exit 1
    fi
}

# The release's tree of the half, compiled and linked against Darwin's
# headers: macOS has neither of Linux's extras, and the feature tests'
# words in its log must say so.
check_features() {
    local description
    needs_tree ZARN_TREE "the half's tree"
    [ -f "${ZARN_TREE_LOG:-}" ] || { echo "the half's tree has no log ${ZARN_TREE_LOG:-}"; exit 1; }
    grep -qx -- "-- zarn-starts: posix_fadvise 0, F_SETPIPE_SZ 0" "$ZARN_TREE_LOG" ||
        { grep "zarn-starts: posix_fadvise" "$ZARN_TREE_LOG"; echo "macos-$machine: wrong features"; exit 1; }
    description=$(file -b "$ZARN_TREE/zarn-starts")
    echo "macos-$machine: $description; posix_fadvise 0, F_SETPIPE_SZ 0"
    [[ $description == "Mach-O 64-bit $machine executable"* ]] ||
        { echo "macos-$machine: not a Mach-O $machine executable"; exit 1; }
}

# The half's program, unstripped, in the release's tree.
check_buffers() {
    needs_tree ZARN_TREE "the half's tree"
    expect_buffers "$ZARN_TREE/zarn-starts" "$(basename "$ZARN_TREE")/zarn-starts"
}

# The test programs of the half's test tree (macos-tests), compiled and
# linked, not run: each is a Mach-O program of the half. They are the tree's
# programs as CMake's file API lists them (asked for here, when the tree
# has not been asked before, by configuring it again).
check_test_programs() {
    local program description programs
    needs_tree ZARN_TEST_TREE "the half's test tree"
    programs=$(cmake -DZARN_TREE="$ZARN_TEST_TREE" -P "$checks_dir/programs.cmake") ||
        { echo "the programs of $ZARN_TEST_TREE cannot be listed"; exit 1; }
    [ -n "$programs" ] || { echo "$ZARN_TEST_TREE builds no program"; exit 1; }
    while read -r program; do
        [ -f "$ZARN_TEST_TREE/$program" ] || { echo "macos-$machine: $program is missing"; exit 1; }
        description=$(file -b "$ZARN_TEST_TREE/$program")
        echo "macos-$machine: $program: $description"
        [[ $description == "Mach-O 64-bit $machine executable"* ]] ||
            { echo "macos-$machine: $program is not a Mach-O $machine executable"; exit 1; }
    done <<< "$programs"
}

zarn_check "$@"
