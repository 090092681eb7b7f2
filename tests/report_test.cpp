#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "start_report.hpp"

namespace zarn {
namespace {

using testing::cell;
using testing::chunked_reader;
using testing::map_bytes;
using testing::start_line;
using testing::string_writer;

std::string latitude_text(std::int32_t height, std::int32_t y) {
    std::array<char, LATITUDE_MAX> text{};
    return {text.data(), format_latitude(text.data(), height, y)};
}

std::string printf_latitude(std::int32_t height, std::int32_t y) {
    const std::int32_t middle = height / 2;
    const double latitude =
        std::abs(static_cast<double>(middle - y)) / static_cast<double>(middle) * 90.0;
    std::array<char, 64> text{};
    const int size = std::snprintf(text.data(), text.size(), "%f", latitude);
    return {text.data(), static_cast<std::size_t>(size)};
}

TEST(FormatLatitude, MatchesPrintfOnEveryRow) {
    for (const std::int32_t height : {2, 3, 7, 10, 11, 50, 999, 1000, 65535, 65536}) {
        for (std::int32_t y = 0; y < height; ++y) {
            ASSERT_EQ(latitude_text(height, y), printf_latitude(height, y))
                << "height " << height << " row " << y;
        }
    }
}

TEST(FormatLatitude, MatchesPrintfOnTheRowsOfTheLargestMaps) {
    for (const std::int32_t height : {2147483647, 2147483646, 1073741825}) {
        const std::int32_t middle = height / 2;
        for (const std::int32_t from : {0, middle - 5000, height - 5000}) {
            for (std::int32_t y = from; y < from + 5000; ++y) {
                ASSERT_EQ(latitude_text(height, y), printf_latitude(height, y))
                    << "height " << height << " row " << y;
            }
        }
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

report_run run_report(const std::string& map, const std::vector<std::size_t>& chunks = {}) {
    chunked_reader reader(map, chunks);
    const auto in = std::make_unique<byte_source>(reader);
    string_writer writer;
    const auto out = std::make_unique<out_buffer>(writer);
    const report_outcome outcome = report_starts(*in, *out);
    EXPECT_TRUE(out->flush());
    return {writer.text, outcome};
}

TEST(ReportStarts, SameLinesWhateverPiecesTheInputComesIn) {
    // Starts on both sides of many buffer edges: rows of 1000 words, a start
    // every 997 tiles.
    std::vector<cell> starts;
    for (std::int32_t i = 0; i < 300 * 1000; i += 997) {
        starts.push_back({i % 1000, i / 1000});
    }
    const std::string map = map_bytes(1000, 300, starts, 0x5A5A5A5AU);
    std::string expected;
    for (const cell& c : starts) {
        expected += start_line(static_cast<std::uint64_t>(c.column),
                               static_cast<std::uint64_t>(c.row), printf_latitude(300, c.row));
    }
    for (const std::vector<std::size_t>& chunks : std::vector<std::vector<std::size_t>>{
             {}, {1}, {3, 1, 4, 1, 5, 9, 2, 6}, {READ_BUFFER_SIZE - 3}}) {
        const report_run run = run_report(map, chunks);
        EXPECT_EQ(run.outcome, report_outcome::complete);
        EXPECT_EQ(run.out, expected);
    }
}

TEST(ReportStarts, NarrowAndWideRowsPlaceEachStartRight) {
    // One-column rows cross a row at every word; these maps check the column
    // and row arithmetic where spans and rows do not line up.
    for (const std::int32_t width : {1, 3, 64, 65, 70000}) {
        const std::int32_t height = width == 70000 ? 5 : 2000;
        std::vector<cell> starts;
        std::string expected;
        for (std::int32_t row = 0; row < height; row += 7) {
            const cell c{(row * 31) % width, row};
            starts.push_back(c);
            expected +=
                start_line(static_cast<std::uint64_t>(c.column), static_cast<std::uint64_t>(c.row),
                           printf_latitude(height, c.row));
        }
        const report_run run = run_report(map_bytes(width, height, starts), {5000, 3});
        EXPECT_EQ(run.outcome, report_outcome::complete) << width;
        EXPECT_EQ(run.out, expected) << width;
    }
}

TEST(ReportStarts, RunsOfStartsCountTheirColumnsRight) {
    // Rows full of starts but for a few holes: runs cross 9, 99 and 999,
    // end at row ends, and start again after a hole.
    const std::int32_t width = 1105;
    const std::int32_t height = 3;
    std::vector<cell> starts;
    std::string expected;
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            if (column == 10 || column == 99 || column == 1000 || (row == 1 && column == 0)) {
                continue;
            }
            starts.push_back({column, row});
            expected += start_line(static_cast<std::uint64_t>(column),
                                   static_cast<std::uint64_t>(row), printf_latitude(height, row));
        }
    }
    for (const std::vector<std::size_t>& chunks :
         std::vector<std::vector<std::size_t>>{{}, {7}, {4096, 13}}) {
        const report_run run = run_report(map_bytes(width, height, starts, 0x12345678U), chunks);
        EXPECT_EQ(run.outcome, report_outcome::complete);
        EXPECT_EQ(run.out, expected);
    }
}

TEST(OutBuffer, DeliversEverythingThroughShortWrites) {
    string_writer writer(7);
    const auto out = std::make_unique<out_buffer>(writer);
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        out->put(piece);
        expected += piece;
    }
    EXPECT_TRUE(out->flush());
    EXPECT_EQ(writer.text, expected);
}

TEST(OutBuffer, RemembersTheFirstFailedWrite) {
    string_writer writer(SIZE_MAX, 10);
    const auto out = std::make_unique<out_buffer>(writer);
    out->put("0123456789abcdef");
    EXPECT_FALSE(out->flush());
    EXPECT_TRUE(out->failed());
    EXPECT_EQ(out->error(), ENOSPC);
    out->put("more");
    EXPECT_FALSE(out->flush());
    EXPECT_EQ(writer.text, "0123456789");
}

class zero_writer final : public byte_writer {
public:
    ssize_t write(const char* /*bytes*/, std::size_t /*size*/) override { return 0; }
};

TEST(OutBuffer, AWriteThatTakesNothingIsAFailure) {
    zero_writer writer;
    const auto out = std::make_unique<out_buffer>(writer);
    out->put("x");
    EXPECT_FALSE(out->flush());
    EXPECT_EQ(out->error(), ENOSPC);
}

}  // namespace
}  // namespace zarn
