// SPDX-License-Identifier: MIT
// End-to-end: the zarn-starts under test, by path, by standard input, through
// a pipe and with two arguments, compared on its whole output and status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "reference_report.hpp"
#include "run_tool.hpp"

namespace zarn::testing {
namespace {

using testing::le32;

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
    // Tile words made of the bytes that text mode would eat or change:
    // 0x1A (end of file), CR LF, a lone CR and a lone LF.
    const std::string text_mode_bytes = testing::header_bytes(3, 2) + le32(0x0A0D1A1AU) +
                                        le32(0x0A2D0D1AU) + le32(0x1A0A0D0AU) +
                                        le32(0x0D3A1A0DU) + le32(0x1A3A0D0AU) + le32(0x0A0A0A0AU);
    // Full rows of start tiles: output many times the tool's output buffer,
    // all of it from one read.
    std::vector<cell> every_tile;
    for (std::int32_t row = 0; row < 100; ++row) {
        for (std::int32_t column = 0; column < 600; ++column) {
            every_tile.push_back({column, row});
        }
    }
    const std::string all_starts = map_bytes(600, 100, every_tile);
    return {
        {"bytes that text mode changes", text_mode_bytes,
         start_line(1, 0, "90.000000") + start_line(0, 1, "0.000000") +
             start_line(1, 1, "0.000000"),
         0},
        {"many output buffers of lines", all_starts, reference_report(all_starts).out, 0},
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
        // Latitudes whose exact values lie next to a tie at the sixth
        // decimal, one rounding up and one down: a program whose arithmetic
        // carries more than a double's precision prints the other neighbour.
        // Every download's suite holds them, on its oldest processor.
        {"latitudes next to decimal ties", map_bytes(1, 64001, {{0, 17}, {0, 611}}),
         start_line(0, 17, "89.952188") + start_line(0, 611, "88.281562"), 0},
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
        // Input that ends early (empty, inside the header, inside the grid)
        // is Faults.AMapCutAtEveryOffset's, at every length.
        {"lower-case signature", "zarnMap" + three_by_two.substr(7), NOT_A_MAP, 1},
        {"byte 11 not zero", three_by_two.substr(0, 11) + "\x01" + three_by_two.substr(12),
         NOT_A_MAP, 1},
        {"text", "hello, world\n", NOT_A_MAP, 1},
        {"largest header, no grid", header_bytes(2147483647, 2147483647), TRUNCATED, 1},
    };
}

// Every way of handing the map to the tool gives the same result.
const std::vector<std::pair<const char*, const char*>> INPUT_WAYS = {
    {"by path", "\"$ZS\" map"},
    {"by standard input", "\"$ZS\" < map"},
    {"through a pipe", "cat map | \"$ZS\""},
    {"two arguments, the first missing", "\"$ZS\" missing.map map < map"},
    {"three arguments", "\"$ZS\" a b c < map"},
};

TEST(Cli, EveryMapGivesItsExactOutputAndStatusWhicheverWayItComes) {
    const scratch_folder folder;
    for (const map_case& c : map_cases()) {
        folder.write("map", c.map);
        for (const auto& [way, script] : INPUT_WAYS) {
            EXPECT_RUN(run_script(folder, script), (tool_run{c.out, "", c.status}))
                << c.name << ", " << way;
        }
    }
}

// The examples of a document: each command after "$ " and the lines after it
// up to the next command or the end of the block, its output.
struct doc_example {
    std::string command;
    std::string out;
};

std::vector<doc_example> examples_in(const std::string& file, const std::string& block_start,
                                     const std::string& block_end,
                                     const std::string& section = "") {
    std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/" + file);
    std::vector<doc_example> examples;
    bool in_section = section.empty();
    bool in_block = false;
    for (std::string line; std::getline(in, line);) {
        if (!section.empty() && line.rfind(".SH ", 0) == 0) {
            in_section = line == section;
        }
        if (!in_section) {
            continue;
        }
        if (!in_block) {
            in_block = line == block_start;
            continue;
        }
        if (line == block_end) {
            in_block = false;
            continue;
        }
        // The manual page's escapes, as the reader sees them.
        for (const auto& [escape, text] : {std::pair<std::string, std::string>{"\\-", "-"},
                                           {"\\e", "\\"}, {"\\(aq", "'"}}) {
            for (std::size_t at = line.find(escape); at != std::string::npos;
                 at = line.find(escape, at + text.size())) {
                line.replace(at, escape.size(), text);
            }
        }
        if (line.rfind("$ ", 0) == 0) {
            examples.push_back({line.substr(2), ""});
        } else if (!examples.empty()) {
            examples.back().out += line + "\n";
        }
    }
    return examples;
}

TEST(Cli, TheExamplesOfTheReadmeAndTheManualPageRunAsShown) {
    // In a folder with the sample map as examples/sample.map, as in the
    // source folder where both documents run them. The tool's name runs the
    // tool under test wherever a command says it (`$(zarn-starts ...)`,
    // `time zarn-starts`): the folder's bin/zarn-starts comes first on PATH,
    // before any copy installed on this machine.
    const std::vector<std::pair<const char*, std::vector<doc_example>>> documents = {
        {"README.md", examples_in("README.md", "```console", "```")},
        {"doc/zarn-starts.1", examples_in("doc/zarn-starts.1", ".nf", ".fi", ".SH EXAMPLES")},
    };
    const scratch_folder folder;
    std::ifstream sample(std::string(ZARN_SOURCE_DIR) + "/examples/sample.map", std::ios::binary);
    const std::string map{std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(map.empty());
    std::filesystem::create_directory(folder.path() / "examples");
    folder.write("examples/sample.map", map);
    std::filesystem::create_directory(folder.path() / "bin");
    folder.write_script("bin/zarn-starts", tool_command());
    const std::string before = "PATH=\"$PWD/bin:$PATH\"; set -o pipefail\n";
    ASSERT_EQ(run_script(folder, before + "command -v zarn-starts", "", output_of::script).out,
              (folder.path() / "bin/zarn-starts").string() + "\n");
    for (const auto& [document, examples] : documents) {
        EXPECT_GE(examples.size(), 1U) << document << " shows no example";
        for (const doc_example& example : examples) {
            tool_run run = run_script(folder, before + example.command, "", output_of::script);
            run.out.erase(std::remove(run.out.begin(), run.out.end(), '\r'), run.out.end());
            EXPECT_RUN(run, (tool_run{example.out, "", 0})) << document << ": " << example.command;
        }
    }
}

TEST(Cli, TwoArgumentsReadStandardInputEvenWhenTheFirstIsAMap) {
    const scratch_folder folder;
    folder.write("map", map_bytes(1, 2, {{0, 0}}));
    folder.write("other", map_bytes(1, 2, {{0, 1}}));
    EXPECT_RUN(run_script(folder, "\"$ZS\" map missing < other"),
              (tool_run{start_line(0, 1, "0.000000"), "", 0}));
}

TEST(Cli, APathThatCannotBeOpenedIsPrintedAsPassed) {
    const scratch_folder folder;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"$ZS\" 'no%such%s%n file.map'", "Error opening file no%such%s%n file.map\n"},
        {"\"$ZS\" ''", "Error opening file \n"},
        {"\"$ZS\" missing/../map", "Error opening file missing/../map\n"},
        // A single argument is always a path: there are no options, and "-"
        // is no name for standard input.
        {"\"$ZS\" -", "Error opening file -\n"},
        {"\"$ZS\" -h", "Error opening file -h\n"},
    };
    for (const auto& [script, out] : cases) {
        EXPECT_RUN(run_script(folder, script, map_bytes(1, 1, {{0, 0}})), (tool_run{out, "", 1}))
            << script;
    }
}

TEST(Cli, ADirectoryIsAFileThatCannotBeOpened) {
    const scratch_folder folder;
    EXPECT_RUN(run_script(folder, "mkdir maps && \"$ZS\" maps/"),
              (tool_run{"Error opening file maps/\n", "", 1}));
    EXPECT_RUN(run_script(folder, "\"$ZS\" ."), (tool_run{"Error opening file .\n", "", 1}));
    // With standard input closed the directory gets descriptor 0: still a
    // path that cannot be opened as a map, not a read error.
    EXPECT_RUN(run_script(folder, "\"$ZS\" . <&-"), (tool_run{"Error opening file .\n", "", 1}));
}

TEST(Cli, APathOutsideAsciiOpensAndIsPrintedBackAsUtf8) {
    const scratch_folder folder;
    folder.write("carte_\xC3\xA9t\xC3\xA9_\xE5\x9C\xB0\xE5\x9B\xBE.map", map_bytes(1, 2, {{0, 1}}));
    EXPECT_RUN(run_script(folder, "\"$ZS\" carte_\xC3\xA9t\xC3\xA9_\xE5\x9C\xB0\xE5\x9B\xBE.map"),
              (tool_run{start_line(0, 1, "0.000000"), "", 0}));
    EXPECT_RUN(run_script(folder, "\"$ZS\" \xC3\xA9t\xC3\xA9.map"),
              (tool_run{"Error opening file \xC3\xA9t\xC3\xA9.map\n", "", 1}));
}

TEST(Cli, APathLongerThanWindowsAllowsOpens) {
    // 11 folders of 30 characters: over 330 characters, beyond Windows'
    // MAX_PATH of 260, by a relative and by a full path.
    const scratch_folder folder;
    folder.write("map", map_bytes(1, 2, {{0, 1}}));
    std::string deep;
    for (int i = 0; i < 11; ++i) {
        deep += "folder-of-thirty-characters-" + std::to_string(i % 10) + "/";
    }
    const std::string make = "mkdir -p " + deep + " && cp map " + deep + "m.map && ";
    const tool_run expected{start_line(0, 1, "0.000000"), "", 0};
    EXPECT_RUN(run_script(folder, make + "\"$ZS\" " + deep + "m.map"), expected);
    EXPECT_RUN(run_script(folder, make + "\"$ZS\" \"$PWD/" + deep + "m.map\""), expected);
    if (TOOL_IS_WINDOWS) {
        // The extended and the device forms, with slashes and with
        // backslashes, on Z:, the drive that wine maps to /.
        const std::string full = "p=\"$PWD/" + deep + "m.map\"; b=${p//\\//\\\\}; ";
        for (const char* form : {R"("//?/Z:$p")", R"("//./Z:$p")", R"('\\?\Z:'"$b")",
                                 R"('\\.\Z:'"$b")"}) {
            EXPECT_RUN(run_script(folder, make + full + "\"$ZS\" " + form), expected) << form;
        }
        // The same long path as input and, through cmd, as output: its final
        // path is longer than the first buffer that asks for it.
        std::string backslashed = deep + "m.map";
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        const std::string exe = tool_windows_path();
        EXPECT_RUN(run_script(folder, make + "\"$ZS_CMD\" /c '" + exe + " " + backslashed +
                                          " >> " + backslashed + "'"),
                   (tool_run{"", "zarn-starts: " + backslashed + ": input file is output file\n", 1}));
    }
}

TEST(Cli, AWindowsPipeEndsAsAnyInput) {
    // cmd's pipe is a Windows pipe, whose end reads as a broken pipe.
    if (!TOOL_IS_WINDOWS) {
        GTEST_SKIP() << "a Windows pipe needs a Windows tool";
    }
    const scratch_folder folder;
    folder.write("none.map", map_bytes(2, 2));
    const std::string exe = tool_windows_path();
    EXPECT_RUN(run_script(folder, "\"$ZS_CMD\" /c '" + exe + " none.map | " + exe + "'"),
               (tool_run{NOT_A_MAP, "", 1}));
}

TEST(Cli, AConsoleShowsTheTextAsWrittenAndAPipeGetsUtf8) {
    // A pseudo-terminal, which wine treats as a console: the path comes back
    // on the screen as it was typed, on standard output and standard error.
#ifndef __linux__
    GTEST_SKIP() << "the scripts run the tool on a terminal through util-linux's script(1) "
                    "(-q -e -c), which this system's script does not take";
#endif
    if (::access("/usr/bin/script", X_OK) != 0) {
        GTEST_SKIP() << "no script(1) to run the tool on a terminal";
    }
    const scratch_folder folder;
    const std::string name = "nope_\xC3\xA9t\xC3\xA9_\xE5\x9C\xB0\xE5\x9B\xBE.map";
    folder.write("\xC3\xA9t\xC3\xA9.map", map_bytes(1, 2, {{0, 1}}));
    // Text longer than one piece of a console write (4 KiB): many start
    // lines, and names of letters of two, three and four bytes, so long that
    // the first piece of the line "Error opening file NAME" would end inside
    // a letter, or right after one: its 4096th byte is the 4077th of NAME,
    // the first byte of a letter of two or four, or the last of a letter of
    // three or four.
    std::vector<cell> starts(200);
    for (std::int32_t column = 0; column < 200; ++column) {
        starts[static_cast<std::size_t>(column)] = {column, 0};
    }
    folder.write("many.map", map_bytes(200, 1, starts));
    const auto repeated = [](const std::string& prefix, const std::string& letter) {
        std::string text = prefix;
        while (text.size() < 4200) {
            text += letter;
        }
        return text;
    };
    const std::vector<std::string> long_names = {repeated("", "\xC3\xA9"),
                                                 repeated("", "\xE5\x9C\xB0")};
    std::string long_runs;
    for (const std::string& long_name : long_names) {
        long_runs += "; \"$ZS\" " + long_name;
    }
    // wine's console shows any letter beyond U+FFFF as two U+FFFD, whole or
    // not: the lines of four-byte letters are only written, not read back.
    const tool_run astral = run_script(
        folder,
        "script -qec '\"$ZS\" " + repeated("", "\xF0\x9F\x98\x80") + "; \"$ZS\" " +
            repeated("x", "\xF0\x9F\x98\x80") + "' /dev/null",
        "", output_of::script);
    EXPECT_NE(astral.out.find("Error opening file x"), std::string::npos)
        << shown(astral.out, 0, SHOWN_BYTES);
    const tool_run screen = run_script(
        folder,
        "script -qec '\"$ZS\" " + name + "; \"$ZS\" \xC3\xA9t\xC3\xA9.map >> \xC3\xA9t\xC3\xA9.map" + long_runs +
            "; \"$ZS\" many.map' /dev/null",
        "", output_of::script);
    // A console wraps long lines at its width and sends terminal codes
    // (ESC [ ... and a final letter): the text without line ends and codes.
    std::string text;
    for (std::size_t i = 0; i < screen.out.size(); ++i) {
        if (screen.out.compare(i, 2, "\x1B[") == 0) {
            for (i += 2; i < screen.out.size() && (screen.out[i] < '@' || screen.out[i] > '~');) {
                ++i;
            }
        } else if (screen.out[i] != '\r' && screen.out[i] != '\n') {
            text += screen.out[i];
        }
    }
    // wine's console redraws lines that long with some letters twice or not
    // at all, but a piece that cut a letter in two would show as U+FFFD.
    for (const std::string& long_name : long_names) {
        EXPECT_NE(text.find("Error opening file " + long_name.substr(0, 9)), std::string::npos)
            << shown(long_name, 0, 9);
    }
    EXPECT_NE(text.find("Start at 0 0 Latitude nan"), std::string::npos)
        << shown(text, 0, SHOWN_BYTES);
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << shown(text, 0, SHOWN_BYTES);
    EXPECT_NE(screen.out.find("Start at 199 0 Latitude nan"), std::string::npos)
        << shown(screen.out, 0, SHOWN_BYTES);
    EXPECT_NE(screen.out.find("Error opening file " + name), std::string::npos)
        << shown(screen.out, 0, SHOWN_BYTES);
    EXPECT_NE(screen.out.find("zarn-starts: \xC3\xA9t\xC3\xA9.map: input file is output file"),
              std::string::npos)
        << shown(screen.out, 0, SHOWN_BYTES);
    // The tool's status, not cat's.
    EXPECT_RUN(run_script(folder, "set -o pipefail; \"$ZS\" " + name + " | cat"),
               (tool_run{"Error opening file " + name + "\n", "", 1}));
}

}  // namespace
}  // namespace zarn::testing
