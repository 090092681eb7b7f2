// SPDX-License-Identifier: MIT
// When the lines found go out: before a read, if they should wait no longer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_io.hpp"
#include "out_buffer.hpp"

namespace zarn {

// A byte_reader in front of the input that, before each read, writes out the
// lines that `out` holds when they should not wait for it: always when the
// output is a terminal, whose reader watches them come; when the read might
// wait for input; and, for an input that never says it would wait (a file
// on a slow network file system), when the last read took HELD_MOST_MS or
// more or they have been held that long. A held line thus waits at most one
// more read and HELD_MOST_MS.
// A map read at full speed into a file or a pipe keeps the output's large
// writes.
//
// Once the output has failed it reads nothing more: the input ends there,
// at once, and `out.failed()` tells the walk why.
class flushing_reader final : public byte_reader {
public:
    static constexpr std::uint64_t HELD_MOST_MS = 50;

    flushing_reader(byte_reader& input, input_watch& watch, out_buffer& out,
                    bool output_is_terminal)
        : input_(input), watch_(watch), out_(out), terminal_(output_is_terminal),
          read_end_ms_(watch.now_ms()) {}

    io_result read(unsigned char* into, std::size_t size) override;

private:
    byte_reader& input_;
    input_watch& watch_;
    out_buffer& out_;
    bool terminal_;
    // When the last read returned, how long it took, and whether lines
    // were held at a read since the last flush here: then the oldest of
    // them came after `held_since_ms_`.
    std::uint64_t read_end_ms_;
    std::uint64_t last_read_ms_ = 0;
    std::uint64_t held_since_ms_ = 0;
    bool holding_ = false;
};

}  // namespace zarn
