# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What every check of a release shares; each kind's script (deb.bash,
# rpm.bash, static.bash, macos.bash, windows.bash, source.bash, release.bash)
# sources it, defines one function check_NAME per check and ends with
#   zarn_check "$@"
# so that `SCRIPT NAME [MACHINE]` runs the one check NAME (of MACHINE, a name
# of cmake/machines.txt's rows). The tests of the release-checks tree
# (packaging/checks/CMakeLists.txt) run them so, in the source folder, with
#   ZARN_RELEASE        the release's folder (what make-release fills,
#                       build-artifacts/)
#   ZARN_OTHER_RELEASE  the second release's, where there is one
#   ZARN_NATIVE         the machine of the table that this one is
#   ZARN_TREE           the release's own build tree of the download checked
#                       (make-release's, beside the release), where it needs one
#   ZARN_TREE_LOG       that tree's log, as make-release wrote it
#   ZARN_TEST_TREE      the test tree of the download (build-MACHINE,
#                       build-macos-tests-PROCESSOR), where it needs one
# A check prints what it found and exits 0, or says what is wrong and exits
# 1; 77 is a check skipped, and says why.
# shellcheck disable=SC2034 # the variables set here are for the scripts that source it
set -euo pipefail
unset CDPATH
checks_dir=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$checks_dir/../.." && pwd)
cd "$root"
: "${ZARN_RELEASE:?no release folder given (ZARN_RELEASE)}"
: "${ZARN_NATIVE:?no machine given as the one this is (ZARN_NATIVE)}"
release=$ZARN_RELEASE
native=$ZARN_NATIVE
# A scratch folder of the check's own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The machines and the other systems' rows (cmake/machines.txt, as
# cmake/ZarnMachines.cmake prints it, each cell by its column's name).
# shellcheck source=cmake/machines.bash
source "$root/cmake/machines.bash"
machines=() macos_halves=() macos_signed=()
declare -A triplet debian rpm qemu minos toolchain debfile rpmfile staticfile
table_row() {  # the row's kind; its cells in ${cell[COLUMN]}
    local name=${cell[name]}
    case $1 in
        machine)
            machines+=("$name")
            triplet[$name]=${cell[triplet]} debian[$name]=${cell[debian]} rpm[$name]=${cell[rpm]}
            # The files the reader names for the row, VERSION in their names.
            debfile[$name]=${cell[debfile]} rpmfile[$name]=${cell[rpmfile]} staticfile[$name]=${cell[staticfile]}
            qemu[$name]="${cell[qemu]} -cpu ${cell[cpu]}" ;;
        macos)
            macos_halves+=("$name") minos[$name]=${cell[minos]} macos_file=${cell[file]}
            [ "${cell[signed]}" != yes ] || macos_signed+=("$name") ;;
        windows)
            windows_target=${cell[target]} windows_file=${cell[file]} ;;
        toolchain)
            toolchain[$name]=${cell[version]} ;;
    esac
}
zarn_table "$root" table_row
llvm=${toolchain[llvm]}
objdump_macho=llvm-objdump-$llvm
lipo=llvm-lipo-$llvm

# The release's version, as the name of its .buildinfo carries it
# (release.version checks that it is the version of the commit checked out,
# and release.versions that every file says it).
buildinfos=("$release"/zarn-starts-*.buildinfo)
if [ "${#buildinfos[@]}" != 1 ] || [ ! -f "${buildinfos[0]}" ]; then
    echo "$release holds no release: not one zarn-starts-VERSION.buildinfo"
    exit 1
fi
version=${buildinfos[0]##*/zarn-starts-}
version=${version%.buildinfo}
# A file of the release by the name the table's reader gives it.
named() {  # the name, VERSION in it
    echo "${1/VERSION/$version}"
}

# The commit's time, in seconds since 1970, which every file of the release
# carries.
commit_epoch() {
    cmake -DZARN_PRINT=epoch -P "$root/cmake/ZarnVersion.cmake"
}

# Every entry of a tar archive has the commit's time, to the second: GNU
# tar's full listing, in UTC, against the commit's time written so (a time
# of a fraction of a second is listed with it, and differs).
expect_tar_times() {  # what to call it, the archive (compressed or not; - reads it from standard input)
    local epoch want wrong
    epoch=$(commit_epoch)
    want=$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
    wrong=$(TZ=UTC0 tar --list --verbose --full-time -f "$2" | awk -v want="$want" '
        { n++; name = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ /, "", name) }
        $4 " " $5 != want && ++wrong <= 10 { print "  " name " at " $4 " " $5 }
        END {
            if (n == 0) print "  no entries"
            if (wrong > 10) print "  and " wrong - 10 " more, of " n
        }')
    [ -z "$wrong" ] || { echo "$1: entries not of the commit's time, $want UTC ($epoch):"; echo "$wrong"; exit 1; }
    echo "$1: every entry's time $want UTC ($epoch), the commit's"
}

# The tree a check needs, or it stops saying which.
needs_tree() {  # variable, what it is
    local folder=${!1:-} made
    [ -n "$folder" ] || { echo "no $2 given (${1})"; exit 1; }
    [ -d "$folder" ] || { echo "$2 $folder is missing"; exit 1; }
    # A release's own tree must be of this release: a make-release stopped
    # or failed since leaves the last release whole, but its trees are the
    # new one's.
    [ "$1" = ZARN_TREE ] || return 0
    made=$(sed -n 's/^ZARN_VERSION:INTERNAL=//p' "$folder/CMakeCache.txt" 2>/dev/null)
    [ "$made" = "$version" ] ||
        { echo "$2 $folder is of version ${made:-none}, not of the release's $version: a make-release since left it"; exit 1; }
}

# A dynamic program of a machine, run as this one can: natively, or under
# the machine's qemu on its oldest processor, with the cross C library.
run_dynamic() {  # machine, program, arguments
    local machine=$1 program=$2
    shift 2
    if [ "$machine" = "$native" ]; then
        "$program" "$@"
    else
        ${qemu[$machine]} -L "/usr/${triplet[$machine]}" "$program" "$@"
    fi
}

# Every ELF program's stack is not executable: GNU_STACK is RW.
expect_stack() {  # program, what to call it
    local flags
    flags=$(readelf -lW "$1" | awk '$1 == "GNU_STACK" { print $7 }')
    [ "$flags" = RW ] || { echo "$2: GNU_STACK ${flags:-missing}, not RW"; exit 1; }
    echo "$2: GNU_STACK RW"
}

# The glibc that the README names for the packages: the newest GLIBC_
# version that each package's program asks for must be that one.
expect_glibc() {  # the versions asked for, one a line, as readelf or rpm writes them; what to call them
    local newest readme_glibc
    readme_glibc=$(grep '\.rpm`' README.md | grep -o 'glibc [0-9.]* or later' | head -n 1 | grep -o '[0-9][0-9.]*' || true)
    [ -n "$readme_glibc" ] || { echo "the README names no glibc version for the RPM packages"; exit 1; }
    newest=$(grep -o 'GLIBC_[0-9.]*' | sed 's/^GLIBC_//' | sort -V | tail -n 1)
    [ "$newest" = "$readme_glibc" ] ||
        { echo "$1: asks for glibc ${newest:-none}; the README says $readme_glibc"; exit 1; }
    echo "$1: asks for glibc $newest at most, as the README says"
}

# Every entry of a package or download has its mode whatever the umask it
# was made under: a folder 755, a program 755, every other file 644. Reads
# "MODE NAME" lines, MODE as ls -l writes it, one for every entry; a program
# is an entry whose whole name the extended regular expression matches.
# A download's folder as the static Linux and macOS downloads have it: the
# program, its manual page and the documents, none of them empty.
expect_folder() {  # the folder, what to call the program
    local file
    ls "$1"
    for file in zarn-starts zarn-starts.1 README.md LICENSE CHANGELOG.md; do
        test -s "$1/$file" || { echo "$file is missing or empty"; exit 1; }
    done
    echo "$2, its manual page, README.md, LICENSE and CHANGELOG.md"
}

expect_modes() {  # what to call the entries, the programs' names
    local wrong
    wrong=$(awk -v programs="$2" '
        { n++; want = "-rw-r--r--" }
        $1 ~ /^d/ { want = "drwxr-xr-x" }
        $1 !~ /^d/ && $2 ~ programs { want = "-rwxr-xr-x" }
        $1 != want { print "  " $1 " " $2 ", not " want }
        END { if (n == 0) print "  no entries" }')
    [ -z "$wrong" ] || { echo "$1: entries of the wrong mode:"; echo "$wrong"; exit 1; }
    echo "$1: every entry 755 (folders, programs) or 644"
}
the_program='(^|/)zarn-starts([.]exe)?$'

# The two buffers of the tool (read_storage and write_storage in
# src/main.cpp, in an unnamed namespace of zarn) start on a 4096-byte
# boundary: the build asks for it (alignas), and this reads where the
# linker put them in an unstripped program, by their demangled names.
buffers=(read_storage write_storage)
expect_buffers() {  # program, what to call it
    local program=$1 found address name
    [ -f "$program" ] || { echo "$2: $program is missing"; exit 1; }
    found=$(for name in "${buffers[@]}"; do
                "llvm-nm-$llvm" --demangle "$program" |
                    awk -v want="zarn::(anonymous namespace)::$name" -v name="$name" '
                        { symbol = $0; sub(/^[0-9a-fA-F]+ [^ ]+ /, "", symbol) }
                        symbol == want { print $1, name }'
            done | sort -u)
    [ "$(wc -l <<< "$found")" = 2 ] || { echo "$program: the two buffers not found"; exit 1; }
    while read -r address name; do
        ((16#$address % 4096 == 0)) || { echo "$program: $name at 0x$address, not on a 4096-byte boundary"; exit 1; }
    done <<< "$found"
    echo "$2: $(awk '{ printf "%s 0x%s  ", ($2 ~ /read/ ? "read" : "write"), $1 }' <<< "$found")"
}

# Runs the check that the script's arguments name ("-" in a check's name is
# "_" in its function's), of the machine or half they name.
zarn_check() {  # check, machine
    local check=${1:-}
    check=${check//-/_}
    machine=${2:-}
    if [ -z "$check" ] || ! declare -F "check_$check" > /dev/null; then
        echo "$(basename "$0"): no check '${1:-}'; the checks: $(declare -F | awk '$3 ~ /^check_/ { sub(/^check_/, "", $3); gsub(/_/, "-", $3); printf "%s ", $3 }')" >&2
        exit 2
    fi
    if [ -n "$machine" ] && [[ " ${machines[*]} ${macos_halves[*]} " != *" $machine "* ]]; then
        echo "$(basename "$0"): no machine '$machine' in cmake/machines.txt" >&2
        exit 2
    fi
    "check_$check"
}
