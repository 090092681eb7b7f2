// SPDX-License-Identifier: MIT
// The same-file rules of both platforms, over what the system's queries
// answered: decisions with no system call in them, so that every case (a
// device, a terminal, a query that fails) can be tried on any machine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zarn::platform {

// What fstat told of one stream on POSIX.
struct posix_file {
    enum class kind { regular, block_device, other };
    kind type = kind::other;
    std::uint64_t device = 0;         // st_dev: the file system the node lives on
    std::uint64_t inode = 0;          // st_ino
    std::uint64_t device_number = 0;  // st_rdev: the device that a device node opens
};

// True when writing to `output` would write into what is read from `input`:
// one regular file (the same device and inode, whatever names reach it), or
// one block device (the same device number, through the same node or any
// other: /dev/loop0 and a node made by mknod for it), whose written blocks
// are read back as they are for a file. Two partitions of one disk, or a
// disk and one of its partitions, are two device numbers and pass. A
// character device is no loop: a terminal, or /dev/null, on both sides
// gives back nothing that was written to it.
inline bool is_one_file(const posix_file& input, const posix_file& output) {
    if (input.type != output.type) {
        return false;
    }
    switch (output.type) {
    case posix_file::kind::regular:
        return input.device == output.device && input.inode == output.inode;
    case posix_file::kind::block_device:
        return input.device_number == output.device_number;
    case posix_file::kind::other:
        break;
    }
    return false;
}

// A file's volume and index: FileIdInfo's 64-bit serial and 128-bit index
// (Windows 8 and later), or GetFileInformationByHandle's 32-bit serial and
// 64-bit index (every Windows), widened. The two of one comparison come
// from the same query.
struct file_id {
    std::uint64_t volume_serial = 0;
    std::array<std::uint8_t, 16> index{};

    bool operator==(const file_id&) const = default;
};

// A file's size and times, in the system's own units.
struct file_stamp {
    std::int64_t size = 0;
    std::int64_t change_time = 0;
    std::int64_t last_write_time = 0;

    bool operator==(const file_stamp&) const = default;
};

// What the queries told of the input and of the output, both files on disk;
// nullopt where a query failed.
struct same_file_facts {
    std::optional<file_id> input_id;
    std::optional<file_id> output_id;
    std::optional<file_stamp> input_stamp;
    std::optional<file_stamp> output_stamp;
};

// True when the two are, or may be, one file. Two indexes that differ prove
// two files; the same index on one volume whose serial is known (not 0)
// proves one. Anything short of that is in doubt: the same index with a
// serial of 0 (a volume the system could not tell) or with two serials
// (wine gives each drive letter its own, so one file reached through two
// letters shows two), or no index at all. One file seen through two handles
// at one moment has one size and one set of times, so a difference in them
// proves two files, as it almost always does for two files; short of a proof
// it is one file: a refusal loses nothing, while a loop fills the disk.
inline bool may_be_same_file(const same_file_facts& facts) {
    if (facts.input_id && facts.output_id) {
        if (facts.input_id->index != facts.output_id->index) {
            return false;
        }
        if (facts.input_id->volume_serial != 0 &&
            facts.input_id->volume_serial == facts.output_id->volume_serial) {
            return true;
        }
    }
    return !facts.input_stamp || !facts.output_stamp || *facts.input_stamp == *facts.output_stamp;
}

}  // namespace zarn::platform
