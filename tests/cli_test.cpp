// End-to-end: the built zarn-starts, by path, by standard input, through a
// pipe and with two arguments, compared on its whole output and status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "run_tool.hpp"

namespace zarn::testing {
namespace {

struct map_case {
    const char* name;
    std::string map;
    std::string out;
    int status;
};

std::vector<map_case> map_cases() {
    const std::string ten_rows =
        map_bytes(8, 10, {{2, 0}, {7, 1}, {7, 3}, {0, 4}, {5, 5}, {6, 9}}, 0xFFDFFFFFU);
    const std::string three_by_two = map_bytes(3, 2, {{0, 0}, {2, 0}, {1, 1}});
    return {
        {"height 10", ten_rows,
         start_line(2, 0, "90.000000") + start_line(7, 1, "72.000000") +
             start_line(7, 3, "36.000000") + start_line(0, 4, "18.000000") +
             start_line(5, 5, "0.000000") + start_line(6, 9, "72.000000"),
         0},
        {"height 11", map_bytes(1, 11, {{0, 5}, {0, 10}}),
         start_line(0, 5, "0.000000") + start_line(0, 10, "90.000000"), 0},
        {"height 50", map_bytes(2, 50, {{1, 12}, {0, 37}}),
         start_line(1, 12, "46.800000") + start_line(0, 37, "43.200000"), 0},
        {"height 2", map_bytes(2, 2, {{0, 0}, {1, 1}}),
         start_line(0, 0, "90.000000") + start_line(1, 1, "0.000000"), 0},
        {"height 1", map_bytes(4, 1, {{0, 0}, {3, 0}}),
         start_line(0, 0, "nan") + start_line(3, 0, "nan"), 0},
        {"grid order, other bits ignored",
         map_bytes(4, 3, {{3, 0}, {0, 1}, {1, 1}, {2, 2}}, 0xFFFFFFFFU),
         start_line(3, 0, "90.000000") + start_line(0, 1, "0.000000") +
             start_line(1, 1, "0.000000") + start_line(2, 2, "90.000000"),
         0},
        {"no start tile", map_bytes(5, 5, {}, 0xFFDFFFFFU), "", 0},
        {"bytes after the grid ignored", three_by_two + std::string(40, '\xFF'),
         start_line(0, 0, "90.000000") + start_line(2, 0, "90.000000") +
             start_line(1, 1, "0.000000"),
         0},
        {"width 0", header_bytes(0, 5) + std::string(64, '\xFF'), "", 0},
        {"height 0", header_bytes(5, 0) + std::string(64, '\xFF'), "", 0},
        {"negative height", header_bytes(2, -1) + std::string(64, '\xFF'), "", 0},
        {"negative width", header_bytes(-3, 4) + std::string(64, '\xFF'), "", 0},
        {"24 bytes, empty grid", header_bytes(0, 0), "", 0},
        {"ends inside the dimensions", header_bytes(3, 3).substr(0, 21), "", 0},
        {"ends after the signature", header_bytes(3, 3).substr(0, 12), "", 0},
        {"lower-case signature", "zarnMap" + three_by_two.substr(7), NOT_A_MAP, 1},
        {"byte 11 not zero", three_by_two.substr(0, 11) + "\x01" + three_by_two.substr(12),
         NOT_A_MAP, 1},
        {"empty input", "", NOT_A_MAP, 1},
        {"text", "hello, world\n", NOT_A_MAP, 1},
        {"truncated inside the first row", three_by_two.substr(0, 24 + 9),
         start_line(0, 0, "90.000000") + TRUNCATED, 1},
        {"truncated at a word boundary", three_by_two.substr(0, 24 + 16),
         start_line(0, 0, "90.000000") + start_line(2, 0, "90.000000") + TRUNCATED, 1},
        {"truncated before the grid", three_by_two.substr(0, 24), TRUNCATED, 1},
        {"truncated in the last word", three_by_two.substr(0, three_by_two.size() - 1),
         start_line(0, 0, "90.000000") + start_line(2, 0, "90.000000") +
             start_line(1, 1, "0.000000") + TRUNCATED,
         1},
        {"largest header, no grid", header_bytes(2147483647, 2147483647), TRUNCATED, 1},
    };
}

// Every way of handing the map to the tool gives the same result.
const std::vector<std::pair<const char*, const char*>> INPUT_WAYS = {
    {"by path", "\"$ZS\" map"},
    {"by standard input", "\"$ZS\" < map"},
    {"through a pipe", "cat map | \"$ZS\""},
    {"two arguments", "\"$ZS\" map map < map"},
    {"three arguments", "\"$ZS\" a b c < map"},
};

TEST(Cli, EveryMapGivesItsExactOutputAndStatusWhicheverWayItComes) {
    const scratch_folder folder;
    for (const map_case& c : map_cases()) {
        folder.write("map", c.map);
        for (const auto& [way, script] : INPUT_WAYS) {
            EXPECT_EQ(run_script(folder, script), (tool_run{c.out, "", c.status}))
                << c.name << ", " << way;
        }
    }
}

TEST(Cli, TwoArgumentsReadStandardInputEvenWhenTheFirstIsAMap) {
    const scratch_folder folder;
    folder.write("map", map_bytes(1, 2, {{0, 0}}));
    folder.write("other", map_bytes(1, 2, {{0, 1}}));
    EXPECT_EQ(run_script(folder, "\"$ZS\" map missing < other"),
              (tool_run{start_line(0, 1, "0.000000"), "", 0}));
}

TEST(Cli, APathThatCannotBeOpenedIsPrintedAsPassed) {
    const scratch_folder folder;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"$ZS\" 'no%such%s%n file.map'", "Error opening file no%such%s%n file.map\n"},
        {"\"$ZS\" ''", "Error opening file \n"},
        {"\"$ZS\" missing/../map", "Error opening file missing/../map\n"},
    };
    for (const auto& [script, out] : cases) {
        EXPECT_EQ(run_script(folder, script, map_bytes(1, 1, {{0, 0}})), (tool_run{out, "", 1}))
            << script;
    }
}

TEST(Cli, ADirectoryIsAFileThatCannotBeOpened) {
    const scratch_folder folder;
    EXPECT_EQ(run_script(folder, "mkdir maps && \"$ZS\" maps/"),
              (tool_run{"Error opening file maps/\n", "", 1}));
}

TEST(Cli, FullStandardOutputFailsWithOneLineOnStandardError) {
    const scratch_folder folder;
    folder.write("map", map_bytes(2, 2, {{1, 1}}));
    folder.write("empty", map_bytes(2, 2));
    EXPECT_EQ(
        run_script(folder, "\"$ZS\" map > /dev/full"),
        (tool_run{"", "zarn-starts: cannot write standard output: No space left on device\n", 1}));
    EXPECT_EQ(
        run_script(folder, "\"$ZS\" missing > /dev/full"),
        (tool_run{"", "zarn-starts: cannot write standard output: No space left on device\n", 1}));
    EXPECT_EQ(run_script(folder, "\"$ZS\" empty > /dev/full"), (tool_run{"", "", 0}));
}

}  // namespace
}  // namespace zarn::testing
