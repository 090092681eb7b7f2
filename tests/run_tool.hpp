// SPDX-License-Identifier: MIT
// Runs the zarn-starts under test through bash in a scratch folder and
// captures its standard output, standard error and exit status. The tool may
// be this tree's, one run through an emulator, or a Windows build run through
// wine; ZARN_STARTS_PATH names the command either way.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zarn::testing {

// The tool under test is a Windows program: no SIGPIPE, CR LF line ends.
inline constexpr bool TOOL_IS_WINDOWS = ZARN_TOOL_WINDOWS != 0;
// It runs through an emulator, whose own memory hides the tool's.
inline constexpr bool TOOL_IS_EMULATED = ZARN_TOOL_EMULATED != 0;

// Most that one script may write to a file, in KiB: a broken tool that
// writes without end is killed (SIGXFSZ) long before the disk fills.
inline constexpr long FILE_SIZE_CAP_KIB = long{64} * 1024;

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

inline std::ostream& operator<<(std::ostream& os, const tool_run& run) {
    return os << "{out: \"" << run.out << "\", err: \"" << run.err << "\", status: " << run.status
              << "}";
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

    [[nodiscard]] std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

// Whose lines a script's standard output holds: the tool's, or the
// script's own (an echo of a status), which have no CR LF to undo.
enum class output_of { tool, script };

// Runs `script` with bash inside `folder`, with $ZS naming the tool and the
// bytes of `input` on standard input, and no file written beyond the cap.
inline tool_run run_script(const scratch_folder& folder, const std::string& script,
                           const std::string& input = "", output_of lines = output_of::tool) {
    folder.write(".stdin", input);
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        if (::chdir(folder.path().c_str()) != 0) {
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
        ::setenv("ZS", ZARN_STARTS_PATH, 1);
        const std::string bounded =
            "ulimit -f " + std::to_string(FILE_SIZE_CAP_KIB) + " || exit 123\n" + script;
        ::execl("/bin/bash", "bash", "-c", bounded.c_str(), static_cast<char*>(nullptr));
        ::_exit(122);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    tool_run run{folder.read(".stdout"), folder.read(".stderr"), code, usage.ru_maxrss};
    if (TOOL_IS_WINDOWS) {
        if (lines == output_of::tool) {
            run.out = unix_line_ends(run.out);
        }
        run.err = unix_line_ends(run.err);
    }
    return run;
}

}  // namespace zarn::testing
