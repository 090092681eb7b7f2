// SPDX-License-Identifier: MIT
// Runs the zarn-starts under test through bash in a scratch folder and
// captures its standard output, standard error and exit status. Which program
// that is, is a setting of the test run, not of the build: by default this
// tree's own (through its cross-compiling emulator, if any); else the program
// that ZARN_TOOL_UNDER_TEST names, run by the shell words of
// ZARN_TOOL_EMULATOR (qemu-arm -cpu arm926, cmake/toolchains/wine, ...). So
// one build of the suite checks any download.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "text_diff.hpp"

namespace zarn::testing {

// The shell word that stands for `word` as it is, whatever it holds (a
// path with a "'", a "$" or a space among them).
inline std::string shell_word(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The program under test and what the tests must know of it.
struct tool_under_test {
    std::string program;
    // Shell words put in front of the program, or empty.
    std::string emulator;
    // The program those words start, as its path or name.
    std::string emulator_program;
    // A Windows program: no SIGPIPE, CR LF line ends.
    bool windows = false;
    // Built with the sanitizers, which reserve terabytes of address space.
    bool sanitized = false;
    // This tree's own program, whose build settings the tests know.
    bool built_here = false;
};

inline std::string environment_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

inline const tool_under_test& tool() {
    static const tool_under_test under_test = [] {
        tool_under_test t;
        const char* chosen = std::getenv("ZARN_TOOL_UNDER_TEST");
        if (chosen != nullptr && *chosen != '\0') {
            t.program = chosen;
            t.emulator = environment_or("ZARN_TOOL_EMULATOR", "");
            // The path of one program (the windows-e2e preset's wine
            // script, whose folder's name may hold spaces or quotes) is
            // one word, whatever it holds.
            if (!t.emulator.empty() && ::access(t.emulator.c_str(), X_OK) == 0) {
                t.emulator_program = t.emulator;
                t.emulator = shell_word(t.emulator);
            }
        } else {
            t.program = ZARN_BUILT_TOOL;
            t.emulator = ZARN_BUILT_TOOL_EMULATOR;
            t.sanitized = ZARN_BUILT_TOOL_SANITIZED != 0;
            t.built_here = true;
        }
        if (t.emulator_program.empty()) {
            t.emulator_program = t.emulator.substr(0, t.emulator.find(' '));
        }
        t.windows = t.program.size() >= 4 && t.program.compare(t.program.size() - 4, 4, ".exe") == 0;
        return t;
    }();
    return under_test;
}

// Set (not to 0) where every test that this machine can be made to run must
// run: CI, as root. A test that lacks what such a machine has (root, a mount
// namespace, a loop device, strace) then fails, saying what it lacks, where
// it would skip.
inline bool all_tests_required() {
    const std::string required = environment_or("ZARN_REQUIRE_ALL_TESTS", "");
    return !required.empty() && required != "0";
}

inline const bool TOOL_IS_WINDOWS = tool().windows;
// It runs through an emulator, whose own memory hides the tool's.
inline const bool TOOL_IS_EMULATED = !tool().emulator.empty();
inline const bool TOOL_IS_SANITIZED = tool().sanitized;

// The shell words that run the tool under test: the program, after its
// emulator if it has one.
inline std::string tool_command() {
    const std::string program = shell_word(tool().program);
    return TOOL_IS_EMULATED ? tool().emulator + " " + program : program;
}

// The bounds of one script, so that no single fault of the tool can flood
// the disk, the memory or the clock, or outlive its test:
// - the most it may write to a file, in KiB: a tool that writes without end
//   is killed (SIGXFSZ) long before the disk fills;
// - the most address space each of its processes may take, in KiB, where
//   neither an emulator nor the sanitizers need more for themselves;
// - the time it may take: then it and all it started are killed, and the
//   run fails with status 124, as timeout(1) would;
// - it runs in a session of its own, and whatever of it is still running
//   when it ends is killed.
inline constexpr long FILE_SIZE_CAP_KIB = long{64} * 1024;
inline constexpr long ADDRESS_SPACE_CAP_KIB = long{1024} * 1024;
inline const std::chrono::seconds SCRIPT_TIME_LIMIT{TOOL_IS_EMULATED ? 60 : 20};
inline constexpr int TIMED_OUT = 124;
// Once one script of a test has been killed for time, the test has failed:
// its later scripts get this long, so that a hang fails it in seconds, not
// once per script. Other tests in the same process keep the full limit.
inline constexpr std::chrono::seconds TIME_LIMIT_AFTER_A_HANG{2};
inline const ::testing::TestInfo* test_that_hung = nullptr;

// A Windows tool's lines with their CR LF turned into LF, so that the tests
// expect the same text everywhere; a bare LF is marked, and fails the test.
inline std::string unix_line_ends(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            lines += "<LF without CR>";
        }
        lines += text[i];
    }
    return lines;
}

struct tool_run {
    std::string out;
    std::string err;
    int status;  // exit status, or 128 + signal number
    long peak_kib = 0;  // largest resident memory of the script's processes; not compared

    bool operator==(const tool_run& other) const {
        return out == other.out && err == other.err && status == other.status;
    }
};

// Printed short, if ever gtest prints one.
inline std::ostream& operator<<(std::ostream& os, const tool_run& run) {
    return os << "{out: \"" << shown(run.out, 0, SHOWN_BYTES) << "\", err: \""
              << shown(run.err, 0, SHOWN_BYTES) << "\", status: " << run.status << "}";
}

// EXPECT_EQ for runs: the status, and for each stream where it first differs.
inline ::testing::AssertionResult same_run(const char* actual_expression,
                                           const char* expected_expression,
                                           const tool_run& actual, const tool_run& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << actual_expression << " differs from " << expected_expression << ":\n";
    if (actual.status != expected.status) {
        failure << "status " << actual.status << " (actual) and " << expected.status
                << " (expected)\n";
    }
    if (actual.out != expected.out) {
        failure << "standard output: " << text_difference(actual.out, expected.out);
    }
    if (actual.err != expected.err) {
        failure << "standard error: " << text_difference(actual.err, expected.err);
    }
    return failure;
}

// A fresh folder under the system's temporary folder, removed at the end.
class scratch_folder {
public:
    scratch_folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarn-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // A shell script that runs `command` with the script's arguments; any
    // user who may enter the folder may run it (the tests run one as nobody).
    std::filesystem::path write_script(const std::string& name, const std::string& command) const {
        std::filesystem::path file = write(name, "#!/bin/sh\nexec " + command + " \"$@\"\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }

    [[nodiscard]] std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

// The program as cmd names it, from Z:, the drive that wine maps to /. The
// scripts put it in a cmd command line, itself in '...': where its path
// holds more than letters and digits of ASCII, "/", ".", "_", "-" and "+"
// (a space, a "'" or a "&" that either would read), it is a copy of the
// program, in a scratch folder of a plain name.
inline std::string tool_windows_path() {
    std::string program = tool().program;
    const char* const plain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+";
    if (program.find_first_not_of(plain) != std::string::npos) {
        static const scratch_folder copies;
        const std::filesystem::path copy = copies.path() / std::filesystem::path(program).filename();
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
        program = copy.string();
    }
    std::string path = "Z:" + program;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// Whose lines a script's standard output holds: the tool's, or the
// script's own (an echo of a status), which have no CR LF to undo.
enum class output_of { tool, script };

// Runs `script` with bash inside `folder`, with $ZS naming the tool ($ZS_CMD
// names cmd, through the same emulator, where the tool is a Windows program)
// and the bytes of `input` on standard input, within the bounds above.
inline tool_run run_script(const scratch_folder& folder, const std::string& script,
                           const std::string& input = "", output_of lines = output_of::tool) {
    folder.write(".stdin", input);
    // $ZS is the program itself, or a script that puts the emulator before it.
    std::string zs = tool().program;
    std::string zs_cmd;
    if (TOOL_IS_EMULATED) {
        zs = folder.write_script(".zs", tool_command()).string();
    }
    if (TOOL_IS_WINDOWS && TOOL_IS_EMULATED) {
        zs_cmd = folder.write_script(".zs_cmd", tool().emulator + " cmd").string();
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // A session of its own: the script's processes are one group, which
        // can be ended as a whole.
        if (::setsid() < 0 || ::chdir(folder.path().c_str()) != 0) {
            ::_exit(120);
        }
        const int in = ::open(".stdin", O_RDONLY);
        const int out = ::open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(121);
        }
        // Whatever the test runner inherited, scripts start with SIGPIPE at its
        // default; a script that wants it ignored says so with trap.
        ::signal(SIGPIPE, SIG_DFL);
        ::setenv("ZS", zs.c_str(), 1);
        ::setenv("ZS_CMD", zs_cmd.c_str(), 1);
        std::string bounded = "ulimit -f " + std::to_string(FILE_SIZE_CAP_KIB) + " || exit 123\n";
        if (!TOOL_IS_EMULATED && !TOOL_IS_SANITIZED) {
            bounded += "ulimit -v " + std::to_string(ADDRESS_SPACE_CAP_KIB) + " || exit 123\n";
        }
        bounded += script;
        ::execl("/bin/bash", "bash", "-c", bounded.c_str(), static_cast<char*>(nullptr));
        ::_exit(122);
    }
    int status = 0;
    rusage usage{};
    bool timed_out = false;
    const ::testing::TestInfo* const this_test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    const auto limit = this_test != nullptr && this_test == test_that_hung ? TIME_LIMIT_AFTER_A_HANG
                                                                            : SCRIPT_TIME_LIMIT;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        if (done == child || (done < 0 && errno != EINTR)) {
            break;
        }
        if (!timed_out && std::chrono::steady_clock::now() > deadline) {
            ::kill(-child, SIGKILL);
            timed_out = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // What the script left running in the background ends with it.
    ::kill(-child, SIGKILL);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#ifdef __APPLE__
    const long peak_kib = usage.ru_maxrss / 1024;  // macOS counts it in bytes
#else
    const long peak_kib = usage.ru_maxrss;
#endif
    tool_run run{folder.read(".stdout"), folder.read(".stderr"), timed_out ? TIMED_OUT : code,
                 peak_kib};
    if (TOOL_IS_WINDOWS) {
        if (lines == output_of::tool) {
            run.out = unix_line_ends(run.out);
        }
        run.err = unix_line_ends(run.err);
    }
    if (timed_out) {
        test_that_hung = this_test;
        run.err += "[the script was killed after " + std::to_string(limit.count()) + " s]";
    }
    return run;
}

}  // namespace zarn::testing

// Ends a test that cannot run here for want of what the machine could have:
// skipped, saying why, or failed, saying why, under ZARN_REQUIRE_ALL_TESTS.
// `why` is the operands of a << chain, as after GTEST_SKIP(), so it takes no
// parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZARN_CANNOT_RUN_HERE(why)                                                      \
    if (::zarn::testing::all_tests_required())                                          \
        GTEST_FAIL() << "cannot run here, and ZARN_REQUIRE_ALL_TESTS is set: " << why; \
    else                                                                                \
        GTEST_SKIP() << why
// NOLINTEND(bugprone-macro-parentheses)

// EXPECT_EQ for runs, whose failure prints little.
#define EXPECT_RUN(actual, expected) EXPECT_PRED_FORMAT2(::zarn::testing::same_run, actual, expected)
