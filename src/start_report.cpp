#include "start_report.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace zarn {

namespace {

constexpr std::string_view OPEN_ERROR = "Error opening file ";
constexpr std::string_view NOT_A_MAP = "Not a Zarn map\n";
constexpr std::string_view TRUNCATED = "Truncated Zarn map\n";
constexpr std::string_view LINE_START = "Start at ";
constexpr std::string_view LATITUDE_LABEL = " Latitude ";

constexpr std::size_t INT32_TEXT_MAX = 11;  // "-2147483648"

// The part of a start line that depends only on the row:
// " <row> Latitude <latitude>\n". Made once per row that has a start tile.
struct row_text {
    static constexpr std::size_t CAPACITY = 48;
    std::int64_t row = -1;
    std::size_t size = 0;
    std::array<char, CAPACITY> text{};
};
static_assert(1 + INT32_TEXT_MAX + LATITUDE_LABEL.size() + LATITUDE_MAX + 1 <= row_text::CAPACITY);
static_assert(LINE_START.size() + INT32_TEXT_MAX + row_text::CAPACITY <= out_buffer::MAX_ROOM);

void format_row_text(row_text& row, std::int32_t height, std::int32_t y) {
    char* out = row.text.data();
    *out++ = ' ';
    out = std::to_chars(out, out + INT32_TEXT_MAX, y).ptr;
    std::memcpy(out, LATITUDE_LABEL.data(), LATITUDE_LABEL.size());
    out += LATITUDE_LABEL.size();
    out = format_latitude(out, height, y);
    *out++ = '\n';
    row.row = y;
    row.size = static_cast<std::size_t>(out - row.text.data());
}

void write_start_line(out_buffer& out, std::uint64_t column, const row_text& row) {
    char* line = out.room();
    std::memcpy(line, LINE_START.data(), LINE_START.size());
    line += LINE_START.size();
    line = std::to_chars(line, line + INT32_TEXT_MAX, column).ptr;
    // Copying the whole fixed array is cheaper than a copy of variable length.
    std::memcpy(line, row.text.data(), row_text::CAPACITY);
    out.commit(line + row.size);
}

// Opens the map named on the command line. A directory opens but cannot be
// read as a map, so it counts as a file that cannot be opened.
int open_map_file(const char* path) {
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Grows a pipe on `fd` towards the system's limit (1 MiB at most): far fewer
// wake-ups per byte. A refusal changes nothing.
void widen_pipe(int fd) {
#ifdef F_SETPIPE_SZ
    constexpr int WANTED = 1 << 20;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        return;
    }
    int limit = WANTED;
    const int limit_fd = ::open("/proc/sys/fs/pipe-max-size", O_RDONLY | O_CLOEXEC);
    if (limit_fd >= 0) {
        std::array<char, 32> text{};
        const ssize_t got = ::read(limit_fd, text.data(), text.size());
        ::close(limit_fd);
        int value = 0;
        if (got > 0 && std::from_chars(text.data(), text.data() + got, value).ec == std::errc{} &&
            value > 0 && value < limit) {
            limit = value;
        }
    }
    if (::fcntl(fd, F_GETPIPE_SZ) < limit) {
        ::fcntl(fd, F_SETPIPE_SZ, limit);
    }
#else
    (void)fd;
#endif
}

// Flushes standard output; a failed write anywhere in the run ends it with
// status 1 and one line on standard error.
int finish(out_buffer& out, int status) {
    if (out.flush()) {
        return status;
    }
    const std::string message =
        std::string("zarn-starts: cannot write standard output: ") + std::strerror(out.error()) + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
    return EXIT_FAILURE;
}

}  // namespace

int exit_status(report_outcome outcome) {
    return outcome == report_outcome::complete ? EXIT_SUCCESS : EXIT_FAILURE;
}

char* format_latitude(char* out, std::int32_t height, std::int32_t y) {
    const std::int32_t middle = height / 2;
    const std::int32_t distance = middle - y;
    const double latitude =
        std::abs(static_cast<double>(distance)) / static_cast<double>(middle) * 90.0;
    if (std::isnan(latitude)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    return std::to_chars(out, out + LATITUDE_MAX, latitude, std::chars_format::fixed, 6).ptr;
}

report_outcome report_starts(byte_source& in, out_buffer& out) {
    const std::optional<map_header> header = read_map_header(in);
    if (!header) {
        out.put(NOT_A_MAP);
        return report_outcome::not_a_map;
    }
    if (header->width <= 0 || header->height <= 0) {
        return report_outcome::complete;
    }
    const auto width = static_cast<std::uint64_t>(header->width);
    std::uint64_t remaining = width * static_cast<std::uint64_t>(header->height);
    // Grid position of the first word of the next span.
    std::uint64_t column = 0;
    std::uint64_t row = 0;
    row_text text;
    while (remaining > 0) {
        const std::span<const unsigned char> words = in.next_words(remaining);
        if (words.empty()) {
            out.put(TRUNCATED);
            return report_outcome::truncated;
        }
        // Position of the last hit, moved forward from hit to hit so that a
        // division is needed only when a hit lies on a later row.
        std::size_t hit_index = 0;
        std::uint64_t hit_column = column;
        std::uint64_t hit_row = row;
        for_each_start(words, [&](std::size_t index) {
            hit_column += index - hit_index;
            hit_index = index;
            if (hit_column >= width) {
                hit_row += hit_column / width;
                hit_column %= width;
            }
            if (text.row != static_cast<std::int64_t>(hit_row)) {
                format_row_text(text, header->height, static_cast<std::int32_t>(hit_row));
            }
            write_start_line(out, hit_column, text);
        });
        const std::size_t count = words.size() / TILE_WORD_SIZE;
        column += count;
        if (column >= width) {
            row += column / width;
            column %= width;
        }
        remaining -= count;
        if (out.failed()) {
            return report_outcome::output_failed;
        }
    }
    return report_outcome::complete;
}

int start_report_main(int argc, char** argv) {
    fd_writer standard_output(STDOUT_FILENO);
    const auto out = std::make_unique<out_buffer>(standard_output);
    int fd = STDIN_FILENO;
    if (argc == 2) {
        fd = open_map_file(argv[1]);
        if (fd < 0) {
            out->put(OPEN_ERROR);
            out->put(argv[1]);
            out->put("\n");
            return finish(*out, EXIT_FAILURE);
        }
    }
    widen_pipe(fd);
    widen_pipe(STDOUT_FILENO);
    fd_reader input(fd);
    const auto in = std::make_unique<byte_source>(input);
    return finish(*out, exit_status(report_starts(*in, *out)));
}

}  // namespace zarn
