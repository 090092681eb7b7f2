// SPDX-License-Identifier: MIT
// End-to-end faults: cut maps, unreadable files, closed and failing
// streams, readers that go away, and headers that promise far more than
// the input holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flushing_reader.hpp"
#include "map_bytes.hpp"
#include "reference_report.hpp"
#include "run_tool.hpp"

namespace zarn::testing {
namespace {

const std::string WRITE_ERROR = "zarn-starts: cannot write standard output: ";
const std::string READ_ERROR = "zarn-starts: cannot read ";

TEST(Faults, AMapCutAtEveryOffset) {
    const std::string map = map_bytes(3, 3, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}}, 0xFFFFFFFFU);
    // The reference at the cuts that stand for each way a map can end
    // early, as worked out by hand.
    const std::vector<std::pair<std::size_t, reference_result>> by_hand = {
        {0, {NOT_A_MAP, 1}},                         // empty input
        {5, {NOT_A_MAP, 1}},                         // inside the signature
        {12, {"", 0}},                               // right after the signature
        {21, {"", 0}},                               // inside the dimensions
        {24, {TRUNCATED, 1}},                        // before the grid
        {24 + 9, {start_line(0, 0, "90.000000") + TRUNCATED, 1}},  // inside the first row
        {24 + 16,                                                  // at a word's end
         {start_line(0, 0, "90.000000") + start_line(2, 0, "90.000000") + TRUNCATED, 1}},
        {map.size() - 1,                                           // in the last word
         {start_line(0, 0, "90.000000") + start_line(2, 0, "90.000000") +
              start_line(1, 1, "0.000000") + start_line(0, 2, "90.000000") + TRUNCATED,
          1}},
    };
    for (const auto& [cut, expected] : by_hand) {
        const reference_result reference = reference_report(map.substr(0, cut));
        EXPECT_SAME_TEXT(reference.out, expected.out) << "cut at " << cut;
        EXPECT_EQ(reference.status, expected.status) << "cut at " << cut;
    }
    const scratch_folder folder;
    for (std::size_t cut = 0; cut < map.size(); ++cut) {
        const reference_result reference = reference_report(map.substr(0, cut));
        const tool_run expected{reference.out, "", reference.status};
        folder.write("map", map.substr(0, cut));
        EXPECT_RUN(run_script(folder, "\"$ZS\" map"), expected) << "cut at " << cut;
        EXPECT_RUN(run_script(folder, "cat map | \"$ZS\""), expected)
            << "cut at " << cut << ", piped";
    }
}

TEST(Faults, AFileThatCannotBeReadForPermission) {
    if (TOOL_IS_WINDOWS) {
        GTEST_SKIP() << "file modes do not reach a Windows program";
    }
    const scratch_folder folder;
    folder.write("open.map", map_bytes(1, 1, {{0, 0}}));
    folder.write("locked.map", map_bytes(1, 1, {{0, 0}}));
    std::string as_user = "chmod 644 open.map && chmod 000 locked.map && chmod 755 . && ";
    if (::geteuid() == 0) {
        // Root is never refused: run as nobody. The tool may live where
        // nobody cannot reach it (a tree in a folder only root may enter), so
        // nobody runs a copy of it here, through the same emulator.
        if (::access("/usr/bin/setpriv", X_OK) != 0) {
            ZARN_CANNOT_RUN_HERE("running as root without setpriv (apt-get install util-linux)");
        }
        const std::filesystem::path copy = folder.path() / "zarn-starts";
        std::filesystem::copy_file(tool().program, copy);
        std::filesystem::permissions(copy, std::filesystem::perms(0755));
        std::string zs = copy.string();
        if (TOOL_IS_EMULATED) {
            zs = folder.write_script("run-zarn-starts", tool().emulator + " " + shell_word(zs)).string();
        }
        as_user = "ZS=" + shell_word(zs) + "; " + as_user +
                  "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        const tool_run reach = run_script(folder, as_user + "\"$ZS\" open.map");
        if (reach.status != 0) {
            ZARN_CANNOT_RUN_HERE("nobody cannot run a copy of the tool in "
                                 << folder.path() << " (status " << reach.status
                                 << "): " << shown(reach.err, 0, 200));
        }
    }
    EXPECT_RUN(run_script(folder, as_user + "\"$ZS\" locked.map"),
               (tool_run{"Error opening file locked.map\n", "", 1}));
}

TEST(Faults, AReadErrorIsReportedAsOne) {
    const scratch_folder folder;
    folder.write("map", map_bytes(1, 1, {{0, 0}}));
    // wine hands a closed descriptor to a Windows program as a handle to a
    // directory (a Windows program started without standard input gets
    // "Bad file descriptor": windows_test.cpp).
    const std::string closed_input = TOOL_IS_WINDOWS ? "Is a directory" : "Bad file descriptor";
    std::vector<std::pair<std::string, tool_run>> cases = {
        {"\"$ZS\" < /dev/null", {NOT_A_MAP, "", 1}},
        {"\"$ZS\" <&-", {"", READ_ERROR + "standard input: " + closed_input + "\n", 1}},
        // With standard input closed the map gets descriptor 0: still a map.
        {"\"$ZS\" map <&-", {start_line(0, 0, "nan"), "", 0}},
        // A directory on standard input opens but fails to read.
        {"\"$ZS\" < /", {"", READ_ERROR + "standard input: Is a directory\n", 1}},
    };
    for (const auto& [script, expected] : cases) {
        EXPECT_RUN(run_script(folder, script), expected) << script;
    }
}

TEST(Faults, MessagesAreWholeWhateverThePathsLength) {
    // Paths far longer than any buffer of the tool: each line comes out
    // whole, the reason at its end.
    const scratch_folder folder;
    folder.write("map", map_bytes(1, 2, {{0, 0}}));
    std::string deep;
    for (int i = 0; i < 1500; ++i) {
        deep += "./";
    }
    deep += "map";
    const std::vector<std::pair<std::string, tool_run>> cases = {
        {"\"$ZS\" " + deep + " >> map",
         {"", "zarn-starts: " + deep + ": input file is output file\n", 1}},
        {"\"$ZS\" missing/" + deep, {"Error opening file missing/" + deep + "\n", "", 1}},
    };
    for (const auto& [script, expected] : cases) {
        EXPECT_RUN(run_script(folder, script), expected) << script.substr(0, 40);
    }
}

TEST(Faults, AFileThatOpensButFailsToReadIsAReadError) {
    // The memory of a process opens and fails at offset 0, which is never
    // mapped (under wine, the memory of wine's own process); by a path far
    // longer than any buffer of the tool too, its line whole, the reason at
    // its end.
#ifndef __linux__
    GTEST_SKIP() << "no file known here that opens and fails to read (Linux's /proc/self/mem)";
#else
    const scratch_folder folder;
    std::vector<std::pair<std::string, tool_run>> cases = {
        {"\"$ZS\" /proc/self/mem", {"", READ_ERROR + "/proc/self/mem: Input/output error\n", 1}},
    };
    if (!TOOL_IS_WINDOWS) {
        const std::string slashes(1100, '/');
        cases.push_back({"\"$ZS\" " + slashes + "proc/self/mem",
                         {"", READ_ERROR + slashes + "proc/self/mem: Input/output error\n", 1}});
    }
    for (const auto& [script, expected] : cases) {
        EXPECT_RUN(run_script(folder, script), expected) << script.substr(0, 40);
    }
#endif
}

TEST(Faults, InputFileIsOutputFile) {
    const scratch_folder folder;
    const std::string map = map_bytes(2, 3, {{1, 0}, {0, 2}});
    folder.write("map", map);
    folder.write("map.orig", map);
    // The file is left as it was, whatever the tool did.
    const std::string unchanged = "; status=$?; cmp -s map map.orig && echo unchanged; exit $status";
    std::vector<std::pair<std::string, tool_run>> cases = {
        // A character device on both sides is no loop (a block device is:
        // ABlockDeviceOnBothSidesIsOneFile).
        {"\"$ZS\" < /dev/null > /dev/null; echo $?", {"1\nunchanged\n", "", 0}},
        {"\"$ZS\" map >> map", {"unchanged\n", "zarn-starts: map: input file is output file\n", 1}},
        {"\"$ZS\" < map >> map",
         {"unchanged\n", "zarn-starts: standard input: input file is output file\n", 1}},
        {"ln map link && \"$ZS\" link 1<> map",
         {"unchanged\n", "zarn-starts: link: input file is output file\n", 1}},
        {"\"$ZS\" map > copy && cmp -s map map.orig && tr -d '\\r' < copy",
         {start_line(1, 0, "90.000000") + start_line(0, 2, "90.000000") + "unchanged\n", "", 0}},
    };
    if (TOOL_IS_WINDOWS) {
        // cmd's own redirection, where the system can tell both final paths.
        cases.push_back({"\"$ZS_CMD\" /c '" + tool_windows_path() +
                             " map >> map'",
                         {"unchanged\n", "zarn-starts: map: input file is output file\n", 1}});
    }
    for (const auto& [script, expected] : cases) {
        folder.write("map", map);
        std::filesystem::remove(folder.path() / "link");
        EXPECT_RUN(run_script(folder, script + unchanged, "", output_of::script), expected) << script;
    }
}

TEST(Faults, ABlockDeviceOnBothSidesIsOneFile) {
    // Two loop devices over scratch files, each holding a map and zeros to
    // its end. The map on one and standard output the same device, by one
    // name or by a node of its own made with mknod, is refused, and the
    // device is left as it was: else the tool reads its own lines back as
    // tiles, and writes until the device is full. The map on one and
    // standard output the other is listed there. Each device is detached
    // as soon as it is set up, while the script holds it open: the kernel
    // lets it go with the script's last process, whatever ends it.
    if (TOOL_IS_WINDOWS) {
        GTEST_SKIP() << "a Windows program is given no block device";
    }
    if (::geteuid() != 0) {
        ZARN_CANNOT_RUN_HERE("making a loop device needs root (losetup)");
    }
    const scratch_folder folder;
    const std::string map = map_bytes(64, 60, {{1, 0}, {63, 59}});
    const std::string image = map + std::string(std::size_t{1} << 20U, '\0').substr(map.size());
    folder.write("a.img", image);
    folder.write("b.img", std::string(std::size_t{1} << 20U, '\0'));
    folder.write("a.orig", image);
    const std::string unchanged = "; echo $?; cmp -s loop a.orig && echo unchanged\n";
    const tool_run run = run_script(
        folder,
        "command -v losetup > /dev/null || exit 77\n"
        "a=$(losetup --find --show a.img) && exec 3< \"$a\" && losetup -d \"$a\" || exit 78\n"
        "b=$(losetup --find --show b.img) && exec 4< \"$b\" && losetup -d \"$b\" || exit 78\n"
        "ln -s \"$a\" loop && ln -s \"$b\" other || exit 1\n"
        "mknod node b $(stat -L -c '%Hr %Lr' loop) && [ -b node ] && head -c 1 node > /dev/null ||"
        " exit 79\n"
        "\"$ZS\" loop > loop" + unchanged +
            "\"$ZS\" < loop 1<> node" + unchanged +
            "\"$ZS\" node >> loop" + unchanged +
            "\"$ZS\" loop > other; echo $?; head -c 200 other | tr -d '\\0\\r'\n",
        "", output_of::script);
    if (run.status == 77) {
        ZARN_CANNOT_RUN_HERE("no losetup here (apt-get install mount) to make a loop device");
    }
    if (run.status == 78) {
        ZARN_CANNOT_RUN_HERE("losetup could not set up a loop device here: " << shown(run.err, 0, 200));
    }
    if (run.status == 79) {
        ZARN_CANNOT_RUN_HERE("cannot make a device node in " << folder.path()
                             << " (a file system mounted nodev): " << shown(run.err, 0, 200));
    }
    EXPECT_RUN(run, (tool_run{"1\nunchanged\n1\nunchanged\n1\nunchanged\n0\n" +
                                  reference_report(map).out,
                              "zarn-starts: loop: input file is output file\n"
                              "zarn-starts: standard input: input file is output file\n"
                              "zarn-starts: node: input file is output file\n",
                              0}));
}

TEST(Faults, ATerminalOnBothSidesIsNoLoop) {
    // The tool reads a terminal and writes to it, by its name and as
    // standard input: a terminal gives back what is typed, not what was
    // written, so the line typed is read, and refused as no map, as on any
    // other input. The terminal echoes the line as it comes in, before the
    // tool has read it, and ends every line with CR LF.
#ifndef __linux__
    GTEST_SKIP() << "the script runs the tool on a terminal through util-linux's script(1) "
                    "(-q -e -c), which this system's script does not take";
#endif
    if (TOOL_IS_WINDOWS) {
        GTEST_SKIP() << "wine makes a terminal a console, which is no file to a Windows program";
    }
    if (::access("/usr/bin/script", X_OK) != 0) {
        GTEST_SKIP() << "no script(1) to run the tool on a terminal";
    }
    const scratch_folder folder;
    for (const char* way : {"\"$ZS\" /dev/tty > /dev/tty", "\"$ZS\" < /dev/tty > /dev/tty"}) {
        EXPECT_RUN(run_script(folder,
                              std::string("script -qec '") + way + "; echo status=$?' /dev/null",
                              "NotAZarnMap!\n", output_of::script),
                   (tool_run{"NotAZarnMap!\r\nNot a Zarn map\r\nstatus=1\r\n", "", 0}))
            << way;
    }
}

// Mounts a tmpfs of its own on each folder named, for the rest of a script
// that run_mounting_script runs; the script ends with status 77 where it
// cannot.
std::string mount_tmpfs(const std::vector<std::string>& folders) {
    std::string script;
    for (const std::string& folder : folders) {
        script.append("mkdir ").append(folder).append(" && mount -t tmpfs zarn-test ");
        script.append(folder).append(" || exit 77\n");
    }
    return script;
}

// Runs a script that mounts file systems, as run_script does, in a mount
// namespace of its own with nothing shared back: whatever ends it (its own
// end, the harness's kill, ctest's time-out), its mounts end with the last
// of its processes, and none is ever seen outside it. unshare makes every
// mount of the namespace private from / down; in a chroot, whose / is no
// mount point, it cannot, and the script makes private the one mount that
// holds this folder, where that root sees it (a /tmp mounted or bound into
// the chroot), and mounts nothing outside it (ZARN_PRIVATE_MOUNT names it).
// Ends with status 77, and the reason on standard error, where neither can
// be had. Under wine, the files a Windows program opens are opened by wine's
// server, which must see the mounts too: the script's wine finds no server
// in a TMPDIR of its own, and starts one inside the namespace.
tool_run run_mounting_script(const scratch_folder& folder, const std::string& script) {
    folder.write(".mounting", script);
    folder.write(".private",
                 "mount --make-rprivate \"$ZARN_PRIVATE_MOUNT\" || exit 77\nexec bash .mounting\n");
    const std::string own_wine_server =
        TOOL_IS_WINDOWS && TOOL_IS_EMULATED ? "mkdir .tmp && export TMPDIR=\"$PWD/.tmp\" || exit 1\n"
                                            : "";
    return run_script(
        folder,
        own_wine_server +
            "if why=$(unshare --mount --propagation private true 2>&1); then\n"
            "    exec unshare --mount --propagation private bash .mounting\n"
            "fi\n"
            "at=$(findmnt -n -o TARGET --target \"$PWD\" 2>/dev/null)\n"
            "if [ -z \"$at\" ] || ! mountpoint -q \"$at\" ||\n"
            "   [ \"$(stat -c %d \"$at\")\" != \"$(stat -c %d .)\" ]; then\n"
            "    echo \"no mount namespace of its own: $why; and the file system of $PWD is no\"\\\n"
            "\" mount that this root sees (in a chroot, mount a tmpfs on its /tmp, or bind-mount\"\\\n"
            "\" the chroot's folder onto itself before entering it)\" >&2\n"
            "    exit 77\n"
            "fi\n"
            "export ZARN_PRIVATE_MOUNT=\"$at\"\n"
            "exec unshare --mount --propagation unchanged bash .private\n",
        "", output_of::script);
}

TEST(Faults, TwoFilesOnTwoFileSystemsAreNeverOne) {
    // The map on one file system, standard output a file of the same inode
    // number on another: two files, so the tool lists the starts. (wine once
    // took them for one file.) First the output is a copy of the map with
    // its write time (touch -r): one size, one index, one write time, and
    // still two files, by the change time that touch cannot set. Needs two
    // tmpfs mounts of its own, and a kernel that numbers their first files
    // alike.
    if (::geteuid() != 0) {
        ZARN_CANNOT_RUN_HERE("mounting two file systems needs root");
    }
    const scratch_folder folder;
    folder.write("map", map_bytes(2, 2, {{1, 0}}));
    const tool_run run = run_mounting_script(
        folder,
        mount_tmpfs({"a", "b"}) +
            "cp map a/m.map && cp map b/out.txt && touch -r a/m.map b/out.txt || exit 1\n"
            "[ \"$(stat -c %i a/m.map)\" = \"$(stat -c %i b/out.txt)\" ] || exit 78\n"
            "\"$ZS\" a/m.map >> b/out.txt; echo $?; tail -c +$(($(stat -c %s a/m.map) + 1)) b/out.txt | tr -d '\\r'\n"
            "\"$ZS\" a/m.map > b/out.txt; echo $?; tr -d '\\r' < b/out.txt\n"
            "\"$ZS\" a/m.map >> a/m.map; echo $?\n");
    if (run.status == 77) {
        ZARN_CANNOT_RUN_HERE("cannot mount here: " << shown(run.err, 0, 300));
    }
    if (run.status == 78) {
        GTEST_SKIP() << "the two file systems gave their first files different inode numbers";
    }
    EXPECT_RUN(run, (tool_run{"0\n" + start_line(1, 0, "90.000000") + "0\n" +
                                  start_line(1, 0, "90.000000") + "1\n",
                              "zarn-starts: a/m.map: input file is output file\n", 0}));
}

TEST(Faults, OneFileByTwoNamesIsOneFile) {
    // A hard link and a bind mount give one file two names, on a file system
    // that no Windows drive letter maps (where wine cannot tell the volume).
    // Through bash's redirection and, for a Windows tool, through cmd's. A
    // hard link through bash is no other case than InputFileIsOutputFile's
    // for a POSIX tool, which tells one file by its device and inode
    // wherever it lives; a Windows tool tells it here without a volume.
    if (::geteuid() != 0) {
        ZARN_CANNOT_RUN_HERE("mounting a file system needs root");
    }
    std::vector<cell> starts(64);
    for (std::int32_t i = 0; i < 64; ++i) {
        starts[static_cast<std::size_t>(i)] = {i, 0};
    }
    const std::string map = map_bytes(64, 1, starts);
    std::vector<std::pair<std::string, std::string>> ways = {
        {"bind mount, bash", "\"$ZS\" bound/loop.map >> m/loop.map"},
    };
    if (TOOL_IS_WINDOWS) {
        const std::string exe = tool_windows_path();
        ways.push_back({"hard link, bash", "\"$ZS\" m/link.map >> m/loop.map"});
        ways.push_back({"hard link, cmd", "\"$ZS_CMD\" /c '" + exe + " m\\link.map >> m\\loop.map'"});
        ways.push_back(
            {"bind mount, cmd", "\"$ZS_CMD\" /c '" + exe + " bound\\loop.map >> m\\loop.map'"});
    }
    for (const auto& [way, command] : ways) {
        const scratch_folder folder;
        folder.write("map", map);
        const tool_run run = run_mounting_script(
            folder,
            mount_tmpfs({"m"}) +
                "cp map m/loop.map && cp map m/orig.map && ln m/loop.map m/link.map || exit 1\n"
                "mkdir bound && mount --bind m bound || exit 77\n" +
                command + "\necho $?; cmp -s m/loop.map m/orig.map && echo unchanged\n");
        if (run.status == 77) {
            ZARN_CANNOT_RUN_HERE("cannot mount here: " << shown(run.err, 0, 300));
        }
        const std::string name = way.find("hard") != std::string::npos ? "link.map" : "loop.map";
        EXPECT_SAME_TEXT(run.out, "1\nunchanged\n") << way;
        EXPECT_NE(run.err.find(name + ": input file is output file\n"), std::string::npos)
            << way << ": " << shown(run.err, 0, 200);
        EXPECT_EQ(run.status, 0) << way;
    }
}

TEST(Faults, OneFileThroughTwoDriveLettersIsOneFile) {
    // wine gives every drive letter its own volume serial: a tmpfs as D: and
    // its subfolder as E:, with a hard link from one to the other, show one
    // file index under two serials. Through cmd's redirection that is
    // refused, and two different files through the same letters still list.
    if (!TOOL_IS_WINDOWS || !TOOL_IS_EMULATED) {
        GTEST_SKIP() << "drive letters of its own need a Windows tool under wine";
    }
    if (::geteuid() != 0) {
        ZARN_CANNOT_RUN_HERE("mounting a file system needs root");
    }
    const scratch_folder folder;
    std::string prefix =
        run_script(folder, shell_word(tool().emulator_program) + " --prefix", "", output_of::script).out;
    prefix.erase(prefix.find_last_not_of('\n') + 1);
    ASSERT_FALSE(prefix.empty());
    folder.write("map", map_bytes(4, 1, {{0, 0}, {2, 0}}));
    const std::string letters = prefix + "/dosdevices";
    const std::string exe = tool_windows_path();
    const tool_run run = run_mounting_script(
        folder,
        mount_tmpfs({"m"}) +
            "mkdir m/sub && cp map m/loop.map && cp map m/orig.map && cp map m/other.map &&\n"
            "ln m/loop.map m/sub/loop.hard || exit 1\n"
            "d=" + shell_word(letters) + "\n"
            "if [ -e \"$d/d:\" ] || [ -L \"$d/d:\" ] || [ -e \"$d/e:\" ] || [ -L \"$d/e:\" ]; then exit 78; fi\n"
            // The two letters go into a copy of the prefix's letters, seen
            // in its place inside the namespace alone: they end with it.
            "if [ -n \"${ZARN_PRIVATE_MOUNT:-}\" ] &&\n"
            "   [ \"$(findmnt -n -o TARGET --target \"$d\")\" != \"$ZARN_PRIVATE_MOUNT\" ]; then\n"
            "    echo \"the wine prefix's $d lies outside $ZARN_PRIVATE_MOUNT, the one mount\"\\\n"
            "\" made private here\" >&2; exit 77\n"
            "fi\n"
            "mkdir letters && cp -a \"$d/.\" letters && mount --bind letters \"$d\" || exit 77\n"
            "ln -s \"$PWD/m\" \"$d/d:\" && ln -s \"$PWD/m/sub\" \"$d/e:\" || exit 1\n"
            "\"$ZS_CMD\" /c '" + exe + " D:\\loop.map >> E:\\loop.hard'\n"
            "echo $?; cmp -s m/loop.map m/orig.map && echo unchanged\n"
            "\"$ZS_CMD\" /c '" + exe + " D:\\other.map > E:\\out.txt'\n"
            "echo $?; tr -d '\\r' < m/sub/out.txt\n");
    if (run.status == 77) {
        ZARN_CANNOT_RUN_HERE("cannot mount here: " << shown(run.err, 0, 300));
    }
    if (run.status == 78) {
        GTEST_SKIP() << "the wine prefix has a D: or an E: of its own";
    }
    EXPECT_RUN(run, (tool_run{"1\nunchanged\n0\n" + start_line(0, 0, "nan") + start_line(2, 0, "nan"),
                              "zarn-starts: D:\\loop.map: input file is output file\n", 0}));
}

TEST(Faults, ASeekableInputIsLeftRightAfterTheLastByteUsed) {
    const scratch_folder folder;
    const std::string map = map_bytes(2, 2, {{1, 1}});
    folder.write("two.map", map + map_bytes(1, 2, {{0, 0}}));
    folder.write("trailer.map", map + "REST");
    folder.write("refused", "ZarnXapREST");
    folder.write("header-only", testing::header_bytes(0, 0) + "REST");
    // Cut two bytes into its last word ("AA"), which were read all the same.
    const std::string cut = map_bytes(2, 2, {{0, 0}}, 0x41414141U);
    folder.write("cut.map", cut.substr(0, cut.size() - 2));
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Two maps one after the other: two runs list both.
        {"{ \"$ZS\"; \"$ZS\"; } < two.map",
         start_line(1, 1, "0.000000") + start_line(0, 0, "90.000000")},
        {"{ \"$ZS\"; cat; } < trailer.map", start_line(1, 1, "0.000000") + "REST"},
        // Refused at byte 4: the stream stands at byte 5.
        {"{ \"$ZS\"; cat; } < refused", NOT_A_MAP + "apREST"},
        {"{ \"$ZS\"; cat; } < header-only", "REST"},
        // A truncated map is read to its end: nothing is left to give back.
        {"{ \"$ZS\"; cat; } < cut.map", start_line(0, 0, "90.000000") + TRUNCATED},
    };
    for (const auto& [script, expected] : cases) {
        const tool_run run = run_script(folder, script);
        EXPECT_SAME_TEXT(run.out, expected) << script;
        EXPECT_SAME_TEXT(run.err, "") << script;
    }
}

TEST(Faults, APipeThatTricklesGivesWhatTheFileGives) {
    const scratch_folder folder;
    std::vector<cell> starts;
    for (std::int32_t i = 0; i < 40 * 30; i += 37) {
        starts.push_back({i % 40, i / 40});
    }
    folder.write("map", map_bytes(40, 30, starts, 0xA5A5A5A5U));
    const tool_run from_file = run_script(folder, "\"$ZS\" map");
    ASSERT_EQ(from_file.status, 0);
    ASSERT_FALSE(from_file.out.empty());
    for (const char* way : {"1 0", "7 0", "13 2000", "4093 1000"}) {
        EXPECT_RUN(
            run_script(folder, shell_word(TRICKLE_PATH) + " " + way + " map | \"$ZS\""),
            from_file)
            << way;
    }
}

TEST(Faults, LinesComeOutBeforeTheToolWaitsForInput) {
    // The pipe brings the header and the first row at once, then waits until
    // the first line is out (10 s at most) before it sends the rest: the line
    // of the first row must come out while the input has not ended.
    const scratch_folder folder;
    const std::string map = map_bytes(4, 3, {{1, 0}, {2, 1}, {3, 2}});
    folder.write("map", map);
    const std::string first_row = std::to_string(24 + 4 * 4);
    const tool_run run = run_script(
        folder,
        "{ head -c " + first_row + " map; i=0\n"
        "  while [ ! -s out ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done\n"
        "  tr -d '\\r' < out > early; tail -c +" + std::to_string(24 + 4 * 4 + 1) + " map; } |\n"
        "\"$ZS\" > out; echo $?; cat early; echo ---; tr -d '\\r' < out\n",
        "", output_of::script);
    const std::string lines = start_line(1, 0, "90.000000") + start_line(2, 1, "0.000000") +
                              start_line(3, 2, "90.000000");
    EXPECT_RUN(run, (tool_run{"0\n" + start_line(1, 0, "90.000000") + "---\n" + lines, "", 0}));
}

TEST(Faults, APipeIsWidened) {
    // Standard output and standard input, when they are pipes, grow to 1 MiB
    // or the system's limit: the size of the pipe after the run.
#ifndef __linux__
    GTEST_SKIP() << "only Linux's pipes have a size to set (F_SETPIPE_SZ, /proc/sys/fs/pipe-max-size)";
#endif
    const bool widens = tool().built_here ? ZARN_BUILT_TOOL_WIDENS_PIPES != 0 : !TOOL_IS_WINDOWS;
    if (!widens) {
        GTEST_SKIP() << "this tool does not widen pipes (built without F_SETPIPE_SZ, or Windows)";
    }
    const scratch_folder folder;
    folder.write("map", map_bytes(2, 2, {{1, 1}}));
    const std::string size = shell_word(PIPE_SIZE_PATH);
    const tool_run run = run_script(
        folder,
        "limit=$(cat /proc/sys/fs/pipe-max-size) || exit 1\n"
        "[ \"$limit\" -lt 1048576 ] && echo \"$limit\" || echo 1048576\n"
        "\"$ZS\" map | " + size + "\n"
        "cat map | { \"$ZS\" > /dev/null; " + size + "; }\n",
        "", output_of::script);
    ASSERT_EQ(run.status, 0) << shown(run.err, 0, 200);
    const std::string wanted = run.out.substr(0, run.out.find('\n') + 1);
    EXPECT_SAME_TEXT(run.out, wanted + wanted + wanted);
}

// How a script preloads `library` into the tool's run alone: the words in
// front of "$ZS", or why it cannot (`cannot`); and whether the tool must
// load it, being this tree's program linked with the shared C library, or
// wine. A library that acts on one file alone may go into wine's processes
// too (`into_wine`): under wine, the Windows program's reads are wine's.
struct preload_way {
    std::string words;
    std::string cannot;
    bool must_load = false;
};

// The library as a shell word that the loader takes in LD_PRELOAD, which it
// splits at spaces and colons: where its path holds either, a copy of it in
// a scratch folder, whose name has neither.
std::string preloadable(const std::string& library) {
    if (library.find_first_of(" :") == std::string::npos) {
        return shell_word(library);
    }
    static const scratch_folder copies;
    const std::filesystem::path copy = copies.path() / std::filesystem::path(library).filename();
    std::filesystem::copy_file(library, copy, std::filesystem::copy_options::overwrite_existing);
    return shell_word(copy.string());
}

preload_way preload(const char* library, bool into_wine = false) {
    if (TOOL_IS_WINDOWS) {
        if (into_wine && TOOL_IS_EMULATED) {
            return {"LD_PRELOAD=" + preloadable(library), "", true};
        }
        return {"", "no LD_PRELOAD for a Windows program"};
    }
#ifdef __APPLE__
    return {"", "macOS's loader takes no LD_PRELOAD (nor are these libraries built for it)"};
#endif
    const std::string& emulator = tool().emulator;
    // qemu hands QEMU_SET_ENV's LD_PRELOAD to the program alone; any other
    // command in front of it (a loader started by hand) would get it too.
    const bool through_qemu = emulator.find("qemu-") != std::string::npos;
    if (!emulator.empty() && !through_qemu) {
        return {"", "the tool is started by a command that LD_PRELOAD would reach too"};
    }
    return {"ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 " +
                std::string(through_qemu ? "QEMU_SET_ENV=LD_PRELOAD=" : "LD_PRELOAD=") + preloadable(library),
            "", tool().built_here && ZARN_BUILT_TOOL_DYNAMIC != 0};
}

// A tool that takes no preloaded library (a static download) is reached
// through strace's fault injection instead: the words in front of "$ZS",
// or why it cannot be. strace traces, and changes, only the calls on the
// files named (-P, descriptors by the path they were opened by), so that
// under an emulator, which makes the program's calls on its behalf, the
// emulator's own reads and closes (of the program, of its libraries) are
// left alone; the trace names each call's descriptor by its path (-y).
struct strace_way {
    std::string words;
    std::string cannot;
};

strace_way through_strace(const std::vector<std::string>& files, const std::string& inject) {
    if (::access("/usr/bin/strace", X_OK) != 0) {
        return {"", "this tool takes no preloaded library (a static program), and there is no "
                    "strace to inject the fault instead (apt-get install strace)"};
    }
    std::string words = "strace -o /dev/null true 2> .strace || exit 97\n"
                        "strace -f -qq -y -o trace";
    for (const std::string& file : files) {
        words += " -P \"$(pwd -P)/" + file + "\"";
    }
    return {words + " " + inject + " ", ""};
}

const char* const NOT_TRACED = "strace cannot trace a program here: ";

TEST(Faults, AFailedCloseOfStandardOutputIsAWriteError) {
    // A file system that reports a write error only when the file is closed
    // (NFS does): a small library, preloaded for this one run, makes close
    // of descriptor 1 fail with EIO after closing it. A static program is
    // given the error by strace instead, at each close of the output file,
    // which must be descriptor 1's alone.
    const preload_way way = preload(CLOSE_FAILS_PATH);
    if (!way.cannot.empty()) {
        GTEST_SKIP() << way.cannot;
    }
    const scratch_folder folder;
    folder.write("map", map_bytes(2, 2, {{1, 0}}));
    const tool_run expected{start_line(1, 0, "90.000000"), WRITE_ERROR + "Input/output error\n", 1};
    const tool_run run = run_script(
        folder, "ZARN_CLOSE_FAILS_MARK=loaded " + way.words + " \"$ZS\" map > out; status=$?\n"
                "[ -e loaded ] || exit 99; cat out; exit $status\n");
    if (run.status != 99 || way.must_load) {
        EXPECT_RUN(run, expected);
        return;
    }
    const strace_way traced = through_strace({"out"}, "-e trace=close -e inject=close:error=EIO");
    if (!traced.cannot.empty()) {
        ZARN_CANNOT_RUN_HERE(traced.cannot);
    }
    const tool_run by_strace = run_script(
        folder, traced.words + "\"$ZS\" map > out; status=$?\n"
                "grep -q 'close(1<' trace || exit 96\n"
                "grep -v '^+++' trace | grep -v 'close(1<' | grep . >&2 && exit 98\n"
                "cat out; exit $status\n");
    if (by_strace.status == 97) {
        ZARN_CANNOT_RUN_HERE(NOT_TRACED << folder.read(".strace"));
    }
    EXPECT_NE(by_strace.status, 96) << "the tool never closed standard output";
    EXPECT_NE(by_strace.status, 98) << "the tool closed other descriptors too: " << by_strace.err;
    EXPECT_RUN(by_strace, expected);
}

TEST(Faults, LinesComeOutAfterASlowReadOfAFile) {
    // A map on a slow network file system is a regular file, which never
    // says that a read would wait: a small library, preloaded for this one
    // run, makes each read of it slow, and notes whether standard output (a
    // file) still held nothing at a read after the first. The first read
    // brings the header and the first start tile; the map needs three reads
    // of the tool's buffer. Reads of 100 ms, and reads just past the bound
    // that lets no line wait for the next read: they tell a clock that
    // counts in coarse steps, which takes such a read for a shorter one. A
    // static program's reads are made slow by strace instead, and its trace
    // tells whether a read of the map after the first came before any write
    // to standard output.
    const preload_way way = preload(SLOW_READS_PATH, true);
    if (!way.cannot.empty()) {
        GTEST_SKIP() << way.cannot;
    }
    const scratch_folder folder;
    const std::int32_t height = 3 * 1024 * 1024 / 4 / 16;
    const std::vector<cell> starts = {{0, 0}, {5, height - 1}};
    folder.write("map", map_bytes(16, height, starts));
    const tool_run expected{testing::reference_report(map_bytes(16, height, starts)).out, "", 0};
    bool preloaded = true;
    for (const std::uint64_t ms : {std::uint64_t{100}, flushing_reader::HELD_MOST_MS + 2}) {
        const tool_run run = run_script(
            folder, "rm -f read late; ZARN_SLOW_READS_FILE=\"$PWD/map\" ZARN_SLOW_READS_MS=" +
                        std::to_string(ms) +
                        " ZARN_SLOW_READS_MARK=\"$PWD/read\" ZARN_SLOW_READS_LATE=\"$PWD/late\" " +
                        way.words + " \"$ZS\" map > out; status=$?\n"
                        "[ -e read ] || exit 99; [ -e late ] && echo late; cat out; exit $status\n");
        if (run.status == 99 && !way.must_load) {
            preloaded = false;
            break;
        }
        EXPECT_RUN(run, expected) << ms << " ms a read";
    }
    if (preloaded) {
        return;
    }
    for (const std::uint64_t ms : {std::uint64_t{100}, flushing_reader::HELD_MOST_MS + 2}) {
        const strace_way traced = through_strace(
            {"map", "out"}, "-e trace=read,write -e inject=read:delay_exit=" + std::to_string(ms * 1000));
        if (!traced.cannot.empty()) {
            ZARN_CANNOT_RUN_HERE(traced.cannot);
        }
        const tool_run run = run_script(
            folder,
            traced.words + "\"$ZS\" map > out; status=$?\n"
            "awk -v map=\"<$(pwd -P)/map>\" '\n"
            "  /write\\(1</ { written = 1 }\n"
            "  /read\\([0-9]+</ && index($0, map) { if (++reads > 1 && !written) late = 1 }\n"
            "  END { if (reads < 3) exit 99; if (late) print \"late\" }' trace || exit $?\n"
            "cat out; exit $status\n");
        if (run.status == 97) {
            ZARN_CANNOT_RUN_HERE(NOT_TRACED << folder.read(".strace"));
        }
        EXPECT_NE(run.status, 99) << "the trace shows fewer than three reads of the map";
        EXPECT_RUN(run, expected) << ms << " ms a read, through strace";
    }
}

// Why the tests that write to a device that is always full do not run where
// there is none (macOS).
const char* const NO_FULL_DEVICE = "no /dev/full here, the device that every write finds full";

TEST(Faults, StandardOutputFullOrClosed) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << NO_FULL_DEVICE;
    }
    const scratch_folder folder;
    folder.write("starts", map_bytes(2, 2, {{0, 1}}));
    folder.write("none", map_bytes(2, 2));
    const std::vector<std::pair<std::string, tool_run>> cases = {
        {"\"$ZS\" starts > /dev/full", {"", WRITE_ERROR + "No space left on device\n", 1}},
        {"\"$ZS\" missing > /dev/full", {"", WRITE_ERROR + "No space left on device\n", 1}},
        {"\"$ZS\" starts >&-", {"", WRITE_ERROR + "Bad file descriptor\n", 1}},
        {"\"$ZS\" none > /dev/full", {"", "", 0}},
        // Here the map takes descriptor 1, and closes cleanly at the end.
        {"\"$ZS\" none >&-", {"", "", 0}},
        // Here descriptor 1 is closed, and nothing was to be written to it:
        // closing it says EBADF, which is no failure of the output.
        {"\"$ZS\" < none >&-", {"", "", 0}},
        {"\"$ZS\" < starts >&-", {"", WRITE_ERROR + "Bad file descriptor\n", 1}},
    };
    for (const auto& [script, expected] : cases) {
        EXPECT_RUN(run_script(folder, script), expected) << script;
    }
}

TEST(Faults, AFailedWriteEndsTheRunBeforeTheNextRead) {
    // The pipe brings the header and the first row, with a start tile, and
    // then nothing more, ever: the writer sleeps past the harness's time
    // limit. The line goes out before the tool waits for more, the write
    // fails, and the run ends there with the write error, not at the time
    // limit and not as a map cut short.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << NO_FULL_DEVICE;
    }
    const scratch_folder folder;
    folder.write("map", map_bytes(5, 4, {{3, 0}, {1, 2}}));
    const tool_run run = run_script(
        folder,
        "\"$ZS\" < <(head -c " + std::to_string(24 + 5 * 4) + " map; exec sleep 600) > /dev/full;"
        " echo $?",
        "", output_of::script);
    EXPECT_RUN(run, (tool_run{"1\n", WRITE_ERROR + "No space left on device\n", 0}));
}

TEST(Faults, AReaderThatGoesAway) {
    const scratch_folder folder;
    std::vector<cell> all;
    for (std::int32_t row = 0; row < 512; ++row) {
        for (std::int32_t column = 0; column < 1024; ++column) {
            all.push_back({column, row});
        }
    }
    folder.write("map", map_bytes(1024, 512, all));
    // The tool's own status, through PIPESTATUS; the harness bounds a hang.
    const std::string pipeline =
        "\"$ZS\" map | head -c 10 > /dev/null; echo ${PIPESTATUS[0]}";
    // Windows has no SIGPIPE: a reader that goes away is a write error there.
    const tool_run killed = TOOL_IS_WINDOWS ? tool_run{"1\n", WRITE_ERROR + "Broken pipe\n", 0}
                                            : tool_run{"141\n", "", 0};
    EXPECT_RUN(run_script(folder, pipeline, "", output_of::script), killed);
    EXPECT_RUN(run_script(folder, "trap '' PIPE; " + pipeline, "", output_of::script),
              (tool_run{"1\n", WRITE_ERROR + "Broken pipe\n", 0}));
}

TEST(Faults, AnEndlessStreamOfStartsIntoAFullDeviceEndsAtOnce) {
    // Bytes 0x20 set bit 21 of every word: start tiles without end, unless
    // the tool stops at its first failed write.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << NO_FULL_DEVICE;
    }
    const scratch_folder folder;
    folder.write("header", header_bytes(2147483647, 2147483647));
    EXPECT_RUN(run_script(folder,
                         "{ cat header; tr '\\0' ' ' < /dev/zero; } | \"$ZS\" > /dev/full;"
                         " echo ${PIPESTATUS[1]}",
                         "", output_of::script),
              (tool_run{"1\n", WRITE_ERROR + "No space left on device\n", 0}));
}

TEST(Faults, AMapFileBeyond4GiBOpens) {
    // On a 32-bit system a file this large opens only with large-file
    // offsets. The file is sparse: the grid of 1 x 1 is read, the rest never.
    const scratch_folder folder;
    const std::filesystem::path map = folder.write("large.map", map_bytes(1, 1, {{0, 0}}));
    std::error_code error;
    std::filesystem::resize_file(map, (std::uintmax_t{5} << 30U) + 7, error);
    if (error) {
        GTEST_SKIP() << "cannot make a 5 GiB sparse file here: " << error.message();
    }
    EXPECT_RUN(run_script(folder, "\"$ZS\" large.map"),
              (tool_run{start_line(0, 0, "nan"), "", 0}));
    std::filesystem::remove(map);
}

TEST(Faults, HeadersThatPromiseMoreThanTheInputHolds) {
    // The largest header with no grid at all is among Cli's maps, which
    // come every way. Here three whole rows of a 65536 x 65536 map, then
    // nothing.
    const scratch_folder folder;
    std::string map = header_bytes(65536, 65536);
    std::string expected;
    for (std::uint64_t row = 0; row < 3; ++row) {
        for (std::uint64_t column = 0; column < 65536; ++column) {
            const bool start = column % 9000 == row;
            map += le32(start ? START_FLAG | 0x1234U : 0xFFDFFFFFU);
            if (start) {
                expected += start_line(column, row,
                                       row == 0   ? "90.000000"
                                       : row == 1 ? "89.997253"
                                                  : "89.994507");
            }
        }
    }
    folder.write("rows", map);
    const tool_run by_path = run_script(folder, "\"$ZS\" rows");
    EXPECT_RUN(by_path, (tool_run{expected + TRUNCATED, "", 1}));
    // Nothing is sized from the header: a few MiB, as for any map.
    if (!TOOL_IS_EMULATED) {
        EXPECT_LT(by_path.peak_kib, 16 * 1024);
    }
    EXPECT_RUN(run_script(folder, "cat rows | \"$ZS\""),
              (tool_run{expected + TRUNCATED, "", 1}));
}

}  // namespace
}  // namespace zarn::testing
