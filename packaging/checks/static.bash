#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of a machine's static Linux download: static.bash CHECK MACHINE
# (common.bash says how they run).
# shellcheck source=packaging/checks/common.bash
source "$(dirname "$0")/common.bash"

download() {
    tarball=$release/$(named "${staticfile[$machine]}")
    unpacked=$work/static-$machine/$(basename "$tarball" .tar.gz)
    static=$unpacked/zarn-starts
    echo "--- $(basename "$tarball")"
}
unpack() {
    download
    mkdir "$work/static-$machine" && tar -xzf "$tarball" -C "$work/static-$machine"
}

check_files() {
    unpack
    expect_folder "$unpacked" "$machine: the program"
}

check_elf() {
    unpack
    file "$static"
    file -b "$static" | grep -qE "static-pie linked|statically linked" || { echo "not a static program"; exit 1; }
    readelf -lW "$static" | grep -q INTERP && { echo "the static program asks for a dynamic loader"; exit 1; }
    readelf -lW "$static" | grep -q GNU_RELRO || { echo "no RELRO"; exit 1; }
    if readelf -hW "$static" | grep -q "DYN (Position-Independent Executable file)"; then
        # A static PIE relocates itself: immediate binding, marked.
        readelf -dW "$static" | grep -q "Flags: NOW PIE" || { echo "a static PIE without BIND_NOW"; exit 1; }
        echo "$machine: a static PIE, full RELRO, immediate binding"
    else
        echo "$machine: a static program (the toolchain makes no static PIE), RELRO"
    fi
}

check_stack() {
    unpack
    expect_stack "$static" "$machine"
}

# The folder is an entry of the tarball, with its mode.
check_modes() {
    local listing
    download
    listing=$(tar -tvzf "$tarball")
    grep -q "^drwxr-xr-x 0/0 .* zarn-starts-$version-$machine-linux/$" <<< "$listing" ||
        { echo "the tarball holds no entry for its folder, mode 755"; exit 1; }
    awk '{ print $1, $6 }' <<< "$listing" | expect_modes "$(basename "$tarball")" "$the_program"
}

check_times() {
    download
    expect_tar_times "$(basename "$tarball")" "$tarball"
}

# The download is stripped; the objects it is linked from, in the release's
# tree, show the tool's own functions calling the stack protector (read
# from their relocations: on MIPS a call goes through the GOT and names no
# symbol once linked). A function runs to the next symbol that is not a
# local label (.L..., which RISC-V objects keep).
check_stack_protector() {
    local guarded
    needs_tree ZARN_TREE "the download's tree"
    guarded=$(find "$ZARN_TREE/CMakeFiles" -name '*.o' \
              -exec "${triplet[$machine]}-objdump" -dr -C {} + |
        awk '/^[0-9a-f]+ <zarn::/ { f = 1; next }
             /^[0-9a-f]+ <[^.]/ || /^Disassembly of section/ { f = 0 }
             f && /__stack_chk_fail/ { n++; f = 0 } END { print n + 0 }')
    [ "$guarded" -gt 0 ] || { echo "no stack protector in the tool's functions"; exit 1; }
    echo "$machine: functions of the tool with a stack protector: $guarded"
}

# Alone: an empty folder, an empty environment; qemu-user needs no -L for a
# static program. On the machine this is, natively as well, the only file
# of an empty root.
check_alone() {
    local -a qemu_words
    unpack
    mkdir "$work/alone-$machine"
    cp "$static" "$work/alone-$machine/zarn-starts"
    if [ "$machine" = "$native" ]; then
        env -i "$(command -v chroot)" "$work/alone-$machine" /zarn-starts < examples/sample.map |
            cmp - examples/sample.out
        echo "$machine: lists the sample as the only file of an empty root, with an empty environment"
    fi
    read -r -a qemu_words <<< "${qemu[$machine]}"
    qemu_words[0]=$(command -v "${qemu_words[0]}")
    (cd "$work/alone-$machine" && env -i "${qemu_words[@]}" ./zarn-starts) < examples/sample.map |
        cmp - examples/sample.out
    echo "$machine: lists the sample alone in an empty folder, with an empty environment (${qemu[$machine]})"
}

# The download's program, unstripped, in the release's tree.
check_buffers() {
    needs_tree ZARN_TREE "the download's tree"
    expect_buffers "$ZARN_TREE/zarn-starts" "$(basename "$ZARN_TREE")/zarn-starts"
}

# The suite of the machine's test tree (build-package for the machine this
# is), its end-to-end tests against the download, under the machine's qemu
# on its oldest processor.
check_suite() {
    needs_tree ZARN_TEST_TREE "the machine's test tree"
    unpack
    echo "the suite of $(basename "$ZARN_TEST_TREE"), its end-to-end tests against the download, through ${qemu[$machine]}:"
    ZARN_TOOL_UNDER_TEST=$static ZARN_TOOL_EMULATOR=${qemu[$machine]} \
        ctest --test-dir "$ZARN_TEST_TREE" --output-on-failure --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

zarn_check "$@"
