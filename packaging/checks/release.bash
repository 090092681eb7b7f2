#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks of a release as a whole: release.bash CHECK (common.bash says
# how they run).
# shellcheck source=packaging/checks/common.bash
source "$(dirname "$0")/common.bash"

# Every file is the one SHA256SUMS lists.
check_sums() {
    (cd "$release" && sha256sum --check --strict SHA256SUMS)
}

# The release made another way (ZARN_OTHER_RELEASE) has the same bytes.
check_reproducible() {
    local other=${ZARN_OTHER_RELEASE:-} differs
    if [ -z "$other" ]; then
        echo "skipped: no second release to compare with (configure with -DZARN_OTHER_RELEASE=FOLDER)"
        exit 77
    fi
    if ! cmp "$release/SHA256SUMS" "$other/SHA256SUMS"; then
        diff "$release/SHA256SUMS" "$other/SHA256SUMS" || true
        differs=$(awk 'NR == FNR { sum[$2] = $1; next } sum[$2] != $1 { print $2; exit }' \
                  "$release/SHA256SUMS" "$other/SHA256SUMS")
        if [ -f "$release/$differs" ] && [ -f "$other/$differs" ]; then
            echo "where $differs differs:"
            if command -v diffoscope > /dev/null; then
                diffoscope --text - "$release/$differs" "$other/$differs" | head -n 200 || true
            else
                cmp -l "$release/$differs" "$other/$differs" | head -n 40 || true
            fi
        fi
        echo "the release made another way differs from the first"
        exit 1
    fi
    (cd "$release" && sha256sum --check --strict SHA256SUMS)
    (cd "$other" && sha256sum --check --strict SHA256SUMS)
    paste -d ' ' <(awk '{ print substr($1, 1, 16) }' "$release/SHA256SUMS") \
                 <(awk '{ print substr($1, 1, 16), $2 }' "$other/SHA256SUMS")
    echo "every file of the two releases is byte-identical"
}

# The version the release's trees made from the archived tree (which names
# its commit in cmake/ZarnCommit.cmake) is the one the commit checked out
# gives through git. A development version sorts after the release it
# follows, and before the next, in both package systems' order.
check_version() {
    local made after next
    needs_tree ZARN_TREE "the release's Windows tree"
    made=$(sed -n 's/^ZARN_VERSION:INTERNAL=//p' "$ZARN_TREE/CMakeCache.txt")
    [ "$made" = "$version" ] ||
        { echo "the release's trees made version $made, its files are $version"; exit 1; }
    [ "$made" = "$(cmake -P "$root/cmake/ZarnVersion.cmake")" ] ||
        { echo "the release's version $made is not the clone's"; exit 1; }
    echo "the release's trees made version $made, the commit's"
    if [[ $version == *+* ]]; then
        after=${version%%+*}
        next=${after%.*}.$((${after##*.} + 1))
        if ! { dpkg --compare-versions "$version" gt "$after" && dpkg --compare-versions "$version" lt "$next" &&
               [ "$(rpm --eval "%{lua: print(rpm.vercmp('$version', '$after') .. rpm.vercmp('$version', '$next'))}")" = 1-1 ]; }; then
            echo "$version does not sort between $after and $next for dpkg and rpm"
            exit 1
        fi
        echo "$version sorts after $after and before $next for dpkg and rpm"
    fi
}

# The release's files, as the table of machines makes them.
check_files() {
    diff <(cmake -DZARN_TABLE=files -DZARN_VERSION="$version" -P cmake/ZarnMachines.cmake | sort) \
         <(awk '{ print $2 }' "$release/SHA256SUMS" | sort) ||
        { echo "SHA256SUMS does not list exactly the release's files"; exit 1; }
    cat "$release/zarn-starts-$version.buildinfo"
    echo "SHA256SUMS lists exactly the release's files"
}

# Every package, the manual page and the .buildinfo say the version that
# the file names carry.
check_versions() {
    local file page
    for file in "$release"/*.deb; do
        [ "$(dpkg-deb --field "$file" Version)" = "$version" ] || { echo "$file: Version is not $version"; exit 1; }
    done
    for file in "$release"/*.rpm; do
        [ "$(rpm -qp --queryformat '%{VERSION}' "$file")" = "$version" ] || { echo "$file: VERSION is not $version"; exit 1; }
    done
    # The page as man shows it at 80 columns: its footer names the version.
    page=$(dpkg-deb --fsys-tarfile "$release/$(named "${debfile[$native]}")" |
        tar -xO ./usr/share/man/man1/zarn-starts.1.gz | gzip -dc | groff -t -man -Tascii -rLL=80n 2> /dev/null)
    grep -qxF "zarn-starts $version" <<< "$page" || grep -qF "zarn-starts $version " <<< "$page" ||
        { echo "the manual page's footer does not say zarn-starts $version:"; tail -n 3 <<< "$page"; exit 1; }
    grep -qx "Version: $version" "$release/zarn-starts-$version.buildinfo" || { echo "the .buildinfo's Version is not $version"; exit 1; }
    echo "the packages, the manual page, the .buildinfo and the file names all say $version"
}

zarn_check "$@"
