#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of the source tarball: source.bash CHECK (common.bash says how
# they run).
# shellcheck source=packaging/checks/common.bash
source "$(dirname "$0")/common.bash"

download() {
    source_tarball=$release/zarn-starts-$version.tar.gz
    unpacked=$work/source/zarn-starts-$version
    echo "--- $(basename "$source_tarball")"
}
unpack() {
    download
    mkdir "$work/source" && tar -xzf "$source_tarball" -C "$work/source"
    test ! -e "$unpacked/.git" || { echo "the source tarball holds a repository"; exit 1; }
}

# What is committed, and nothing else.
check_files() {
    download
    diff <(git ls-files | sort) \
         <(tar -tzf "$source_tarball" | sed "s|^zarn-starts-$version/||" | grep -v '/$' | grep . | sort) ||
        { echo "the source tarball is not what is committed"; exit 1; }
    echo "the source tarball holds what is committed"
}

# 644, and 755 for what git holds as executable (git archive's own default
# is 664 and 775); the names read below the tarball's folder.
check_modes() {
    local programs
    download
    programs=$(git ls-files -s | awk '$1 == "100755" { gsub(/[.]/, "[.]", $4); printf "%s%s", sep, $4; sep = "|" }')
    tar -tvzf "$source_tarball" | awk '{ name = $6; sub(/^[^\/]*\//, "", name); print $1, name }' |
        expect_modes "$(basename "$source_tarball")" "^($programs)\$"
}

# git archive stamps every entry with the commit's time.
check_times() {
    download
    expect_tar_times "$(basename "$source_tarball")" "$source_tarball"
}

# With no commit to make a release of, make-release says so in one line.
check_make_release() {
    local said
    unpack
    said=$(cd "$unpacked" && packaging/make-release 2>&1) && { echo "make-release ran outside a git clone"; exit 1; }
    if ! { [ "$(wc -l <<< "$said")" = 1 ] && grep -q "needs a git clone" <<< "$said"; }; then
        echo "make-release outside a git clone said:"
        echo "$said"
        exit 1
    fi
    echo "outside a git clone: $said"
}

# The README's test command, exactly as a newcomer runs it, where there is
# no repository.
check_build() {
    local test_command
    unpack
    test_command=$(awk '/^## Quick start/{q=1} q&&/^```/{n++; next} q&&n==1{print}' README.md | sed -n 2p)
    [ -n "$test_command" ] || { echo "no test command in the README's quick start"; exit 1; }
    echo "+ $test_command"
    (cd "$unpacked" && bash -c "$test_command")
    echo "the source tarball builds and passes its tests"
}

# The tree CI analyses (build-package), installed from source into an empty
# prefix: its program lists the sample, its manual page reads without a
# warning, and the Debian files are the package's alone.
check_install() {
    needs_tree ZARN_TEST_TREE "the tree to install"
    cmake --install "$ZARN_TEST_TREE" --prefix "$work/prefix"
    "$work/prefix/bin/zarn-starts" examples/sample.map | cmp - examples/sample.out
    gzip -dc "$work/prefix/share/man/man1/zarn-starts.1.gz" | groff -t -man -ww -z
    test ! -e "$work/prefix/share/doc/zarn-starts/copyright" ||
        { echo "the install holds the Debian package's copyright file"; exit 1; }
    echo "installed binary and manual page work; the Debian files are the package's alone"
}

zarn_check "$@"
