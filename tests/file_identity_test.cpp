// SPDX-License-Identifier: MIT
// The same-file rules over what the queries answered: on POSIX, by the kind
// of each stream and its identity; on Windows, every query failing in turn,
// never "two files" without a proof.
#include "file_identity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::platform {
namespace {

// Builds an index-query answer for the Windows rows. A serial of 0 there means the volume is not
// known, so two ids with serial 0 do not prove one volume.
file_id id(std::uint64_t volume_serial, std::uint8_t index) {
    file_id made;
    made.volume_serial = volume_serial;
    // Only the first byte of the index is set here; it is what tells id(7, 1) from id(7, 2).
    made.index[0] = index;
    return made;
}

// The device number defaults to 0 because the regular-file rows are decided by device and inode.
// The block device rows must pass it, since it alone identifies the device behind a node.
posix_file posix(posix_file::kind type, std::uint64_t device, std::uint64_t inode,
                 std::uint64_t device_number = 0) {
    posix_file made;
    made.type = type;
    made.device = device;
    made.inode = inode;
    made.device_number = device_number;
    return made;
}

// Two regular files are one when device and inode both agree, two block devices when their device
// numbers agree. Streams of different kinds, or of kind other, are never one file, even when every
// number matches.
TEST(SameFileRule, OnPosixOneRegularFileOrOneBlockDevice) {
    using kind = posix_file::kind;
    // /dev/loop0 (7, 0) and a second node for it elsewhere; /dev/loop1; a
    // terminal; /dev/null; a file on the file system of /dev/loop0.
    const std::uint64_t dev_fs = 5;
    const posix_file loop0 = posix(kind::block_device, dev_fs, 300, 0x700);
    // Device and inode both differ from loop0 and only 0x700 agrees, so a rule that compared the
    // nodes instead of the device would answer false here.
    const posix_file loop0_node = posix(kind::block_device, 2049, 77, 0x700);
    const posix_file loop1 = posix(kind::block_device, dev_fs, 301, 0x701);
    // Compared with itself below and still expected to be false: reading and writing one terminal
    // is allowed, so equal numbers must not count for this kind.
    const posix_file terminal = posix(kind::other, 24, 3, 0x8800);
    const posix_file null = posix(kind::other, dev_fs, 4, 0x103);
    // The file's device, 0x700, equals the device number of loop0. The two rows that pair them,
    // one in each direction, fail if a rule ever matches one side's device against the other's
    // device number.
    const posix_file on_loop0 = posix(kind::regular, 0x700, 12);
    struct rule_case {
        const char* name;
        posix_file input;
        posix_file output;
        bool same;
    };
    const std::vector<rule_case> cases = {
        {"one file", posix(kind::regular, 2049, 12), posix(kind::regular, 2049, 12), true},
        {"one inode number on two file systems", posix(kind::regular, 2049, 12),
         posix(kind::regular, 2050, 12), false},
        {"two files on one file system", posix(kind::regular, 2049, 12),
         posix(kind::regular, 2049, 13), false},
        // A regular file's st_rdev is 0 on both sides: it decides nothing.
        {"two files, both device numbers 0", posix(kind::regular, 2049, 12, 0),
         posix(kind::regular, 2049, 13, 0), false},
        {"one block device through one node", loop0, loop0, true},
        {"one block device through two nodes", loop0, loop0_node, true},
        {"two block devices", loop0, loop1, false},
        {"one terminal", terminal, terminal, false},
        {"/dev/null", null, null, false},
        {"a file on the device written", on_loop0, loop0, false},
        {"the device, into a file on it", loop0, on_loop0, false},
        // The kinds differ, the numbers agree: still two.
        {"a file and a device of its numbers", posix(kind::regular, dev_fs, 300, 0x700), loop0,
         false},
        {"a pipe and a file of its numbers", posix(kind::other, 2049, 12),
         posix(kind::regular, 2049, 12), false},
    };
    for (const rule_case& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row by
        // its name.
        EXPECT_EQ(is_one_file(c.input, c.output), c.same) << c.name;
    }
}

// Different indexes prove two files whatever the stamps say, and one index under one nonzero
// serial proves one file without them. In all other rows the stamps decide: only two known stamps
// that differ give false, and missing ones leave the answer at true.
TEST(SameFileRule, OneFileUnlessTheIndexOrTheSizeAndTimesProveTwo) {
    const file_stamp stamp{1048, 1337, 4242};
    // This stamp and the next two each differ from the first in a single field by 1: size 1049
    // against 1048, change time 1338 against 1337, write time 4243 against 4242. Dropping any one
    // field from the comparison therefore breaks a row.
    const file_stamp longer{1049, 1337, 4242};
    const file_stamp changed{1048, 1338, 4242};
    const file_stamp written{1048, 1337, 4243};
    // An empty optional is a query that failed, which is different from an id whose serial is 0.
    const std::optional<file_id> none;
    const std::optional<file_stamp> unknown;
    struct rule_case {
        const char* name;
        std::optional<file_id> input_id;
        std::optional<file_id> output_id;
        std::optional<file_stamp> input_stamp;
        std::optional<file_stamp> output_stamp;
        bool same;
    };
    const std::vector<rule_case> cases = {
        {"two indexes on one volume", id(7, 1), id(7, 2), stamp, stamp, false},
        {"two indexes, no size or times", id(7, 1), id(7, 2), unknown, unknown, false},
        {"two indexes on two volumes", id(7, 1), id(8, 2), stamp, stamp, false},
        {"one index on one known volume", id(7, 1), id(7, 1), stamp, stamp, true},
        {"one index on one known volume, no size or times", id(7, 1), id(7, 1), unknown, unknown,
         true},
        // wine's drive letters: one file under two serials.
        {"one index, two serials, one size and times", id(7, 1), id(8, 1), stamp, stamp, true},
        {"one index, two serials, two sizes", id(7, 1), id(8, 1), stamp, longer, false},
        {"one index, two serials, two change times", id(7, 1), id(8, 1), stamp, changed, false},
        {"one index, two serials, two write times", id(7, 1), id(8, 1), written, stamp, false},
        {"one index, two serials, no size or times", id(7, 1), id(8, 1), unknown, unknown, true},
        // A volume that the system could not tell.
        {"one index, serial 0, one size and times", id(0, 1), id(0, 1), stamp, stamp, true},
        {"one index, serial 0, two sizes", id(0, 1), id(0, 1), longer, stamp, false},
        {"one index, serial 0, no size or times", id(0, 1), id(0, 1), unknown, unknown, true},
        // Neither index query answered.
        {"no index, one size and times", none, none, stamp, stamp, true},
        {"no index, two sizes", none, none, stamp, longer, false},
        {"no index, two write times", none, none, stamp, written, false},
        {"no query answered", none, none, unknown, unknown, true},
    };
    for (const rule_case& c : cases) {
        // The facts are filled by position, input before output in each pair. Both members of a
        // pair have the same type, so the compiler would not notice them swapped.
        const same_file_facts facts{c.input_id, c.output_id, c.input_stamp, c.output_stamp};
        EXPECT_EQ(may_be_same_file(facts), c.same) << c.name;
    }
}

}  // namespace
}  // namespace zarn::platform
