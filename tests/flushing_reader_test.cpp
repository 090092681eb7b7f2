// SPDX-License-Identifier: MIT
// When the lines go out: before a read that would wait, before every read on
// a terminal, within a bound of time behind a slow file, and in one large
// write otherwise; and a failed write ends the input before the next read.
#include "flushing_reader.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "reference_report.hpp"
#include "start_report.hpp"
#include "text_diff.hpp"

namespace zarn {
namespace {

using testing::chunked_reader;
using testing::map_bytes;
using testing::reader_setup;
using testing::sized_source;
using testing::string_writer;
using testing::test_output;

// Starts in most pieces, words split across pieces, a piece without one.
const std::string MAP =
    map_bytes(5, 4, {{0, 0}, {3, 0}, {1, 1}, {2, 1}, {4, 1}, {0, 3}, {4, 3}}, 0x0F0F0F0FU);

// The lines of the whole words among the first `bytes` bytes of MAP.
std::string lines_of(std::size_t bytes) {
    if (bytes < testing::header_bytes(0, 0).size()) {
        return {};
    }
    std::string lines = testing::reference_report(MAP.substr(0, bytes)).out;
    if (bytes < MAP.size()) {
        lines.resize(lines.size() - testing::TRUNCATED.size());
    }
    return lines;
}

// What the output had received at the start of a read, when that was on
// the reader's clock, and how many bytes of the map were handed out before.
struct moment {
    std::size_t handed_out;
    std::uint64_t at_ms;
    std::string output;
};

struct flushing_run {
    report_outcome outcome;
    std::vector<moment> seen;
    std::string output;  // all of it, after the last flush
    std::size_t writes;  // the writes that took anything, the last flush's too
};

flushing_run run_flushing(const reader_setup& setup, bool terminal) {
    chunked_reader reader(MAP, setup);
    string_writer writer;
    test_output out(writer);
    flushing_reader flushing(reader, reader, *out, terminal);
    sized_source in(flushing);
    flushing_run run{};
    reader.before_read = [&](std::size_t handed_out) {
        run.seen.push_back({handed_out, reader.now_ms(), writer.text});
    };
    run.outcome = report_starts(*in, *out);
    EXPECT_TRUE(out->flush());
    run.output = writer.text;
    run.writes = writer.writes.size();
    return run;
}

TEST(FlushingReader, LinesGoOutBeforeAReadThatWouldWaitAndBeforeEachReadOnATerminal) {
    struct flush_case {
        const char* name;
        reader_setup setup;
        bool terminal;
    };
    const std::vector<flush_case> cases = {
        {"a pipe that waits, whole words", {.chunks = {24, 8, 12, 4, 16, 20, 100}, .waits = true},
         false},
        {"a pipe that waits, split words", {.chunks = {5, 3, 27, 6, 1, 9, 100}, .waits = true},
         false},
        {"a terminal, input that never waits", {.chunks = {24, 8, 12, 4, 16, 20, 100}}, true},
    };
    for (const flush_case& c : cases) {
        const flushing_run run = run_flushing(c.setup, c.terminal);
        EXPECT_EQ(run.outcome, report_outcome::complete) << c.name;
        ASSERT_GT(run.seen.size(), 5U) << c.name;
        for (const moment& m : run.seen) {
            EXPECT_SAME_TEXT(m.output, lines_of(m.handed_out)) << c.name << ", " << m.handed_out;
        }
        EXPECT_SAME_TEXT(run.output, lines_of(MAP.size())) << c.name;
    }
}

TEST(FlushingReader, BehindAnInputThatNeverWaitsALineWaitsAtMostOneMoreReadAndTheBound) {
    // Reads that take no time keep every line for one write at the end.
    // Slower ones (a regular file on a slow network file system never says
    // that it would wait) let a line wait until the first read that starts
    // HELD_MOST_MS or more after the read that brought it ended, and no
    // longer; and reads that take HELD_MOST_MS or more let no line wait for
    // the next.
    constexpr std::uint64_t bound = flushing_reader::HELD_MOST_MS;
    const std::vector<std::size_t> chunks = {24, 8, 12, 4, 16, 20, 4, 4, 4, 4, 100};
    for (const std::uint64_t ms_per_read :
         {std::uint64_t{0}, bound / 7, bound / 2, bound - 1, bound, 1000 * bound}) {
        const flushing_run run = run_flushing({.chunks = chunks, .ms_per_read = ms_per_read}, false);
        EXPECT_EQ(run.outcome, report_outcome::complete) << ms_per_read;
        ASSERT_GT(run.seen.size(), 10U) << ms_per_read;
        for (std::size_t k = 0; k < run.seen.size(); ++k) {
            const moment& m = run.seen[k];
            // Read j ended when read j + 1 started: the last read that ended
            // `bound` before this one brought lines that must be out.
            std::string due;
            for (std::size_t j = 0; j + 1 < k; ++j) {
                if (run.seen[j + 1].at_ms + bound <= m.at_ms) {
                    due = lines_of(run.seen[j + 1].handed_out);
                }
            }
            EXPECT_EQ(m.output.compare(0, due.size(), due), 0)
                << ms_per_read << " ms a read, read " << k << ": the output holds \"" << m.output
                << "\", due \"" << due << "\"";
            EXPECT_EQ(lines_of(m.handed_out).compare(0, m.output.size(), m.output), 0);
            if (ms_per_read >= bound) {
                EXPECT_SAME_TEXT(m.output, lines_of(m.handed_out)) << ms_per_read << ", read " << k;
            }
        }
        EXPECT_SAME_TEXT(run.output, lines_of(MAP.size())) << ms_per_read;
        if (ms_per_read == 0) {
            EXPECT_EQ(run.writes, 1U) << "reads that take no time keep one large write";
        }
    }
}

TEST(FlushingReader, AFailedWriteEndsTheInputBeforeTheNextRead) {
    // The first read brings the header and the first row, with two start
    // tiles; the lines go out before the second read, the write fails, and
    // nothing more is read: the walk ends on the output's failure, not as a
    // map cut short. Behind a file whose reads take a little time the write
    // comes once the bound has passed: two reads later here.
    struct failure_case {
        const char* name;
        reader_setup setup;
        bool terminal;
        int error;
        int reads;
    };
    const reader_setup pipe = {.chunks = {24 + 5 * 4, 4}, .waits = true};
    const std::vector<failure_case> cases = {
        {"a pipe that waits, a full disk", pipe, false, ENOSPC, 1},
        {"a pipe that waits, a reader gone", pipe, false, EPIPE, 1},
        {"a terminal", {.chunks = {24 + 5 * 4, 4}}, true, EIO, 1},
        {"a slow file", {.chunks = {24 + 5 * 4, 4}, .ms_per_read = 1000}, false, ENOSPC, 1},
        {"a file of 30 ms reads", {.chunks = {24 + 5 * 4, 4}, .ms_per_read = 30}, false, ENOSPC, 3},
    };
    for (const failure_case& c : cases) {
        chunked_reader reader(MAP, c.setup);
        string_writer writer({.fail_after = 0, .error = c.error});
        test_output out(writer);
        flushing_reader flushing(reader, reader, *out, c.terminal);
        sized_source in(flushing);
        EXPECT_EQ(report_starts(*in, *out), report_outcome::output_failed) << c.name;
        EXPECT_EQ(out->error(), c.error) << c.name;
        EXPECT_EQ(reader.calls(), c.reads) << c.name;
        EXPECT_EQ(in->error(), 0) << c.name;
    }
}

}  // namespace
}  // namespace zarn
