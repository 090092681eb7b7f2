#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of the Windows zip: windows.bash CHECK (common.bash says how
# they run).
# shellcheck source=packaging/checks/common.bash
source "$(dirname "$0")/common.bash"

download() {
    zip=$release/$(named "$windows_file")
    unpacked=$work/zip/$(basename "$zip" .zip)
    echo "--- $(basename "$zip")"
}
unpack() {
    download
    mkdir "$work/zip" && (cd "$work/zip" && cmake -E tar xf "$zip")
}

check_modes() {
    download
    zipinfo "$zip" | awk '/^[-d]/ { print $1, $9 }' | expect_modes "$(basename "$zip")" "$the_program"
}

# Its entries: the folder first, then every file by name.
check_order() {
    download
    diff <(zipinfo -1 "$zip") <(zipinfo -1 "$zip" | LC_ALL=C sort) || { echo "the zip's entries are not in order"; exit 1; }
    echo "$(basename "$zip"): the folder first, then every file by name"
}

# The times the commit's in UTC, to the two seconds a zip keeps, whatever
# the maker's time zone.
check_times() {
    local epoch even_epoch times
    download
    epoch=$(commit_epoch)
    even_epoch=$((epoch / 2 * 2))
    times=$(TZ=UTC0 zipinfo -T "$zip" | awk '/^[-d]/ { print $7 }' | sort -u)
    [ "$times" = "$(TZ=UTC0 date -d "@$even_epoch" +%Y%m%d.%H%M%S)" ] ||
        { echo "the zip's times are $times, not the commit's in UTC"; exit 1; }
    echo "$(basename "$zip"): every entry's time $times, the commit's in UTC"
}

check_files() {
    local file
    unpack
    ls "$unpacked"
    for file in zarn-starts.exe README.md LICENSE CHANGELOG.md zarn-starts.txt; do
        test -s "$unpacked/$file" || { echo "$file is missing or empty"; exit 1; }
    done
    grep -q "Ctrl-Z" "$unpacked/zarn-starts.txt" || { echo "the zip's manual does not say Ctrl-Z"; exit 1; }
    grep -q 'cmd /c "zarn-starts.exe < map"' "$unpacked/zarn-starts.txt" ||
        { echo "the zip's manual does not say how to give the map from PowerShell"; exit 1; }
    echo "the program, README.md, LICENSE, CHANGELOG.md and the manual, which says Ctrl-Z and how to give the map from PowerShell"
}

check_nx() {
    local headers
    unpack
    headers=$("$windows_target-objdump" -p "$unpacked/zarn-starts.exe")
    grep -qw NX_COMPAT <<< "$headers" ||
        { echo "the Windows program is not marked NX_COMPAT: its stack would be executable"; exit 1; }
    echo "the Windows program is marked NX_COMPAT (no code runs from its stack or data)"
}

check_run() {
    unpack
    (cd "$unpacked" && "$root/cmake/toolchains/wine" ./zarn-starts.exe "$root/examples/sample.map") |
        cmp - <(sed 's/$/\r/' examples/sample.out)
    echo "the zip's program lists the sample"
}

# The zip's program, unstripped, in the release's tree.
check_buffers() {
    needs_tree ZARN_TREE "the zip's tree"
    expect_buffers "$ZARN_TREE/zarn-starts.exe" "$(basename "$ZARN_TREE")/zarn-starts.exe"
}

zarn_check "$@"
