// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "reference_report.hpp"
#include "text_diff.hpp"
#include "start_report.hpp"

namespace zarn {
namespace {

using testing::cell;
using testing::chunked_reader;
using testing::map_bytes;
using testing::start_line;
using testing::string_writer;
using testing::test_output;
using testing::sized_source;

std::string latitude_text(std::int32_t height, std::int32_t y) {
    std::array<char, LATITUDE_MAX> text{};
    return {text.data(), format_latitude(text.data(), height, y)};
}

// Every row of many heights, and the rows of the largest maps near their
// ends and middles: about 280,000 rows, each handed to `row(height, y)`.
// Heights 38400 and 64001 have thousands of rows whose latitude lies within
// a hair of a tie at the sixth decimal, where one rounding more or less
// changes the text.
template <class Row>
void for_each_tested_row(Row row) {
    for (const std::int32_t height :
         {2, 3, 7, 10, 11, 50, 999, 1000, 38400, 64001, 65535, 65536}) {
        for (std::int32_t y = 0; y < height; ++y) {
            row(height, y);
        }
    }
    for (const std::int32_t height : {2147483647, 2147483646, 1073741825}) {
        const std::int32_t middle = height / 2;
        for (const std::int32_t from : {0, middle - 5000, height - 5000}) {
            for (std::int32_t y = from; y < from + 5000; ++y) {
                row(height, y);
            }
        }
    }
}

TEST(FormatLatitude, MatchesPrintfOnEveryTestedRow) {
    int wrong = 0;
    for_each_tested_row([&](std::int32_t height, std::int32_t y) {
        if (wrong < 5 && latitude_text(height, y) != testing::reference_latitude(height, y)) {
            ++wrong;
            ADD_FAILURE() << "height " << height << " row " << y << ": "
                          << latitude_text(height, y) << ", printf gives "
                          << testing::reference_latitude(height, y);
        }
    });
}

// FNV-1a over the latitude texts of the tested rows. The value is the one
// that x86-64 with SSE2 arithmetic gives (where the test above holds it to
// printf): every target must print the same bytes.
constexpr std::uint64_t LATITUDE_HASH_X86_64 = 2811118851844055760ULL;

TEST(FormatLatitude, EveryTargetPrintsTheSameTextAsX86_64) {
    std::uint64_t hash = 14695981039346656037ULL;
    for_each_tested_row([&](std::int32_t height, std::int32_t y) {
        for (const char c : latitude_text(height, y)) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
    });
    EXPECT_EQ(hash, LATITUDE_HASH_X86_64);
    // Rows whose exact latitude is a tie at the sixth decimal (89.9953125 for
    // row 1 of 38400 rows) or within 1e-12 of one: arithmetic that rounds
    // the quotient to anything but a double, as the x87 unit's extended
    // precision does, prints the other neighbour. The texts are x86-64's.
    struct tie_case {
        std::int32_t height;
        std::int32_t y;
        const char* text;
    };
    const std::vector<tie_case> ties = {
        {38400, 1, "89.995313"},    {38401, 1, "89.995313"},    {76800, 2, "89.995313"},
        {76801, 2, "89.995313"},    {64000, 17, "89.952188"},   {64001, 17, "89.952188"},
        {64001, 611, "88.281562"},  {12800, 19, "89.732813"},   {25601, 38, "89.732813"},
        {51200, 76, "89.732813"},   {12800, 969, "76.373438"},  {51201, 4924, "72.689062"},
        {38400, 1747, "81.810938"}, {38400, 6817, "58.045312"}, {23040, 4991, "51.007813"},
        {4608, 1129, "45.898437"},  {7681, 1841, "46.851563"},  {12800, 10901, "63.295312"},
        {7680, 3767, "1.710937"},   {2560, 1287, "0.492187"},
    };
    for (const tie_case& c : ties) {
        EXPECT_EQ(latitude_text(c.height, c.y), c.text) << "height " << c.height << " row " << c.y;
    }
}

TEST(FormatLatitude, KnownRows) {
    struct row_case {
        std::int32_t height;
        std::int32_t y;
        const char* text;
    };
    const std::vector<row_case> cases = {
        {10, 0, "90.000000"},  {10, 1, "72.000000"},  {10, 3, "36.000000"}, {10, 4, "18.000000"},
        {10, 5, "0.000000"},   {10, 9, "72.000000"},  {11, 5, "0.000000"},  {11, 10, "90.000000"},
        {50, 12, "46.800000"}, {50, 37, "43.200000"}, {2, 0, "90.000000"},  {2, 1, "0.000000"},
        {3, 0, "90.000000"},   {7, 2, "30.000000"},   {1, 0, "nan"},
    };
    for (const row_case& c : cases) {
        EXPECT_EQ(latitude_text(c.height, c.y), c.text) << c.height << " " << c.y;
    }
}

struct report_run {
    std::string out;
    report_outcome outcome;
};

// Buffer sizes, input then output: the tool's own, and small ones whose edges
// every word, every header and many lines straddle.
const std::vector<std::pair<std::size_t, std::size_t>> BUFFER_SIZES = {
    {byte_source::DEFAULT_SIZE, out_buffer::DEFAULT_SIZE},
    {7, out_buffer::LEAST_ROOM},
    {64, out_buffer::LEAST_ROOM + 1},
    {4093, 3 * out_buffer::LEAST_ROOM / 2 + 7},
};

report_run run_report(const std::string& map, const std::vector<std::size_t>& chunks = {},
                      std::pair<std::size_t, std::size_t> sizes = BUFFER_SIZES[0]) {
    chunked_reader reader(map, {.chunks = chunks});
    sized_source in(reader, sizes.first);
    string_writer writer;
    test_output out(writer, sizes.second);
    const report_outcome outcome = report_starts(*in, *out);
    EXPECT_TRUE(out->flush());
    return {writer.text, outcome};
}

struct walk_case {
    std::string name;
    std::string map;
    std::vector<std::vector<std::size_t>> chunkings;  // the reader's piece sizes
};

std::vector<walk_case> walk_cases() {
    std::vector<walk_case> cases;
    // Starts on both sides of many buffer edges: rows of 1000 words, a start
    // every 997 tiles.
    std::vector<cell> sparse;
    for (std::int32_t i = 0; i < 300 * 1000; i += 997) {
        sparse.push_back({i % 1000, i / 1000});
    }
    cases.push_back({"a start every 997 tiles", map_bytes(1000, 300, sparse, 0x5A5A5A5AU),
                     {{}, {1}, {3, 1, 4, 1, 5, 9, 2, 6}, {byte_source::DEFAULT_SIZE - 3}}});
    // One-column rows cross a row at every word; these maps check the column
    // and row arithmetic where spans and rows do not line up.
    for (const std::int32_t width : {1, 3, 64, 65, 70000}) {
        const std::int32_t height = width == 70000 ? 5 : 2000;
        std::vector<cell> starts;
        for (std::int32_t row = 0; row < height; row += 7) {
            starts.push_back({(row * 31) % width, row});
        }
        cases.push_back({"width " + std::to_string(width), map_bytes(width, height, starts),
                         {{5000, 3}}});
    }
    // Rows full of starts but for a few holes: single runs cross 9 -> 10,
    // 99 -> 100 and 999 -> 1000, end at row ends, and start again after a hole.
    std::vector<cell> runs;
    for (std::int32_t row = 0; row < 3; ++row) {
        for (std::int32_t column = 0; column < 1105; ++column) {
            if (column != 5 && column != 150 && column != 1050 && (row != 1 || column != 0)) {
                runs.push_back({column, row});
            }
        }
    }
    cases.push_back({"runs of starts", map_bytes(1105, 3, runs, 0x12345678U), {{}, {7}, {4096, 13}}});
    // One read holds the whole grid, and its lines fill the output buffer
    // many times over: every line written between two flushes must stand.
    std::vector<cell> dense;
    for (std::int32_t row = 0; row < 64; ++row) {
        for (std::int32_t column = 0; column < 500; column += (row % 3) + 1) {
            dense.push_back({column, row});
        }
    }
    cases.push_back({"many output buffers from one read", map_bytes(500, 64, dense), {{}}});
    return cases;
}

TEST(ReportStarts, EveryStartGetsItsLineWhateverTheReadsAndBuffers) {
    std::size_t longest = 0;
    for (const walk_case& c : walk_cases()) {
        const testing::reference_result expected = testing::reference_report(c.map);
        longest = std::max(longest, expected.out.size());
        ASSERT_EQ(expected.status, 0) << c.name;
        ASSERT_FALSE(expected.out.empty()) << c.name;
        for (const std::vector<std::size_t>& chunks : c.chunkings) {
            for (const auto& sizes : BUFFER_SIZES) {
                const report_run run = run_report(c.map, chunks, sizes);
                EXPECT_EQ(run.outcome, report_outcome::complete) << c.name;
                EXPECT_SAME_TEXT(run.out, expected.out)
                    << c.name << ", buffers " << sizes.first << " and " << sizes.second;
            }
        }
    }
    // One case is there for its size: lines of many output buffers.
    EXPECT_GT(longest, 4 * out_buffer::DEFAULT_SIZE);
}

TEST(ReportStarts, AReadErrorStopsTheWalkWithoutAMessage) {
    // The error comes after `at` bytes: inside the signature, inside the
    // ignored field, inside the dimensions, inside the grid.
    const std::string map = map_bytes(2, 3, {{0, 0}, {1, 1}, {0, 2}});
    struct error_case {
        std::size_t at;
        std::string out;
    };
    const std::vector<error_case> cases = {
        {0, ""},
        {5, ""},
        {11, ""},
        {14, ""},
        {21, ""},
        {24, ""},
        {26, ""},
        {28, start_line(0, 0, "90.000000")},
        {24 + 4 * 4 + 1, start_line(0, 0, "90.000000") + start_line(1, 1, "0.000000")},
    };
    for (const error_case& c : cases) {
        for (const auto& sizes : BUFFER_SIZES) {
            chunked_reader reader(map, {.chunks = {3}, .fail_at = c.at, .error = EIO});
            sized_source in(reader, sizes.first);
            string_writer writer;
            test_output out(writer, sizes.second);
            EXPECT_EQ(report_starts(*in, *out), report_outcome::read_failed) << c.at;
            EXPECT_EQ(in->error(), EIO);
            EXPECT_TRUE(out->flush());
            EXPECT_SAME_TEXT(writer.text, c.out) << c.at;
        }
    }
}

TEST(ReportStarts, AWriteErrorStopsTheWalk) {
    // An endless grid of start tiles: the walk must stop at the first failed
    // write instead of reading on.
    std::string map = testing::header_bytes(2147483647, 2147483647);
    for (int i = 0; i < 300000; ++i) {
        map += testing::le32(START_FLAG);
    }
    chunked_reader reader(map, {.chunks = {4096}});
    sized_source in(reader, 4096);
    string_writer writer({.fail_after = 100});
    test_output out(writer, 1000);
    EXPECT_EQ(report_starts(*in, *out), report_outcome::output_failed);
    EXPECT_EQ(out->error(), ENOSPC);
    EXPECT_LT(in->consumed(), std::uint64_t{2} * 4096 + 24);
}

}  // namespace
}  // namespace zarn
