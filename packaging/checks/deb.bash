#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of a machine's Debian package: deb.bash CHECK MACHINE
# (common.bash says how they run).
# shellcheck source=packaging/checks/common.bash
source "$(dirname "$0")/common.bash"

# The package, and its files unpacked in the scratch folder.
package() {
    arch=${debian[$machine]}
    deb=$release/$(named "${debfile[$machine]}")
    program=$work/deb-$arch/usr/bin/zarn-starts
    echo "--- $(basename "$deb")"
}
unpack() {
    package
    dpkg -x "$deb" "$work/deb-$arch"
}

check_fields() {
    package
    dpkg-deb --field "$deb" Package Version Architecture Depends Section Priority Maintainer
    [ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || { echo "wrong Architecture"; exit 1; }
}

# The dependency is what the program asks of the C library; on the machine
# this is dpkg-shlibdeps worked it out, and the reading of the program
# itself that the cross packages use must agree with it.
check_depends() {
    local asked
    unpack
    file "$program"
    asked=$(cmake -DZARN_PROGRAM="$program" -DZARN_READELF=readelf -P packaging/libc_depends.cmake 2>&1)
    [ "$(dpkg-deb --field "$deb" Depends)" = "$asked" ] ||
        { echo "Depends is not what the program asks for: $asked"; exit 1; }
    echo "Depends: $asked, what the program asks for"
}

check_program() {
    unpack
    run_dynamic "$machine" "$program" examples/sample.map | cmp - examples/sample.out
    echo "$arch: the package's program lists the sample"
    test -s "$work/deb-$arch/usr/share/doc/zarn-starts/copyright"
    test -s "$work/deb-$arch/usr/share/doc/zarn-starts/changelog.gz"
    echo "$arch: the package holds its copyright and changelog.gz"
}

# The package's members, its control files and its files.
check_modes() {
    package
    { ar tv "$deb" | awk '{ print "-" $1, $NF }'
      dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | awk '{ print $1, $6 }'
      dpkg-deb -c "$deb" | awk '{ print $1, $6 }'; } | expect_modes "$(basename "$deb")" "$the_program"
}

# The package's members, read from their headers as "MTIME NAME" (ar tv
# shows a member's time to the minute): a header is 60 bytes, the name in
# its first 16, the time in seconds since 1970 in the next 12 and the size
# in the 10 from byte 48; a member of an odd size is padded to an even one.
member_times() {
    local size offset=8 header length
    size=$(stat -c %s "$deb")
    while ((offset < size)); do
        header=$(dd if="$deb" iflag=skip_bytes,count_bytes skip="$offset" count=60 status=none)
        length=${header:48:10}
        [[ ${#header} -ge 58 && $length =~ ^[0-9]+\ *$ ]] ||
            { echo "$(basename "$deb"): no member header at byte $offset"; exit 1; }
        length=${length%% *}
        echo "${header:16:12} ${header:0:16}" | awk '{ print $1, $2 }'
        offset=$((offset + 60 + length + length % 2))
    done
}

# The package's members, its control files and its files: the commit's time
# in seconds, exactly.
check_times() {
    local epoch members wrong
    package
    epoch=$(commit_epoch)
    members=$(member_times) || { echo "$members"; exit 1; }
    # The headers read as ar reads them.
    [ "$(awk '{ print $2 }' <<< "$members")" = "$(ar t "$deb")" ] ||
        { echo "$(basename "$deb"): the members' headers are not read as ar reads them"; exit 1; }
    wrong=$(awk -v want="$epoch" '$1 != want { print "  " $2 " at " $1 }' <<< "$members")
    [ -z "$wrong" ] || { echo "$(basename "$deb"): members not of the commit's time, $epoch:"; echo "$wrong"; exit 1; }
    echo "$(basename "$deb"): every member's time $epoch, the commit's: $(awk '{ printf "%s ", $2 }' <<< "$members")"
    dpkg-deb --ctrl-tarfile "$deb" | expect_tar_times "$(basename "$deb"), its control files" -
    dpkg-deb --fsys-tarfile "$deb" | expect_tar_times "$(basename "$deb"), its files" -
}

check_lintian() {
    package
    lintian --fail-on error,warning "$deb"
    echo "lintian: no errors, no warnings"
}

# Lines that cannot say yes here are explained in BUILDING.md (Releases).
check_hardening() {
    local line
    unpack
    hardening-check "$program" | tee "$work/hardening" || true
    for line in "Position Independent Executable: yes" "Stack protected: yes" \
                "Read-only relocations: yes" "Immediate binding: yes"; do
        grep -q "$line" "$work/hardening" || { echo "hardening-check: missing '$line'"; exit 1; }
    done
}

check_stack() {
    unpack
    expect_stack "$program" "$arch"
}

check_glibc() {
    unpack
    readelf -VW "$program" | expect_glibc "$arch"
}

# The functions carry control-flow protection even though the program as a
# whole cannot be marked for it (BUILDING.md, Releases).
check_endbr() {
    local endbr
    unpack
    endbr=$(objdump -d "$program" | grep -c endbr64 || true)
    [ "$endbr" -gt 0 ] || { echo "no control-flow protection (endbr64) in the $arch program"; exit 1; }
    echo "$arch: functions starting with endbr64: $endbr"
}

# The package's program, unstripped, in the release's tree.
check_buffers() {
    needs_tree ZARN_TREE "the package's tree"
    expect_buffers "$ZARN_TREE/zarn-starts" "$(basename "$ZARN_TREE")/zarn-starts"
}

zarn_check "$@"
