// SPDX-License-Identifier: MIT
// Everything the tool asks of the operating system: open the named map, read,
// write, set up the standard streams, and the text of a system error. One
// implementation per family: platform_posix.cpp (Linux and macOS, and meant
// for the BSDs, which no build has tried) and platform_windows.cpp. No other
// file of the tool includes a system header, and only the platform library
// and the process front see this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#ifdef _WIN32
#include <string>
#endif

#include "byte_io.hpp"

namespace zarn::platform {

// A stream: a file descriptor, of the C runtime on Windows.
using descriptor = int;
inline constexpr descriptor STANDARD_INPUT = 0;
inline constexpr descriptor STANDARD_OUTPUT = 1;
inline constexpr descriptor STANDARD_ERROR = 2;

// Opens the file at `utf8_path` for reading in binary mode; -1 when it
// cannot be opened. A directory opens on some systems but is never a map:
// it is refused here.
descriptor open_map(const char* utf8_path);

// Reads up to `size` bytes; retries interrupted calls and waits out a
// non-blocking descriptor.
io_result read(descriptor stream, unsigned char* into, std::size_t size);
// Writes up to `size` bytes, with the same retries. Callers hand over whole
// UTF-8 sequences: on Windows a console gets the text of each write, and a
// sequence cut between two writes would show as two replacement characters.
io_result write(descriptor stream, const char* bytes, std::size_t size);

// What a stream is, as far as a read's waiting goes. A stream stays what it
// is while it is open, so this is asked once, when the input is set up: a
// question of the system before every read can cost as much as the read
// (under wine, each one reads from the file).
enum class input_kind {
    never_waits,  // a regular file (a disk file on Windows), a block device
    may_wait,     // a pipe, a socket, a terminal on POSIX: asked before each read
    cannot_tell,  // a console or a device on Windows: taken as waiting
};
input_kind input_kind_of(descriptor stream);

// True when a read of `stream`, of that kind, now might wait for input that
// has not come yet: a pipe, a terminal or a socket with nothing in it. Never
// a regular file.
bool would_wait(descriptor stream, input_kind kind);

// Milliseconds on the system's monotonic clock, from any fixed moment; each
// millisecond counts (the bound of flushing_reader is 50 of them).
std::uint64_t monotonic_ms();

// True when `stream` is a terminal (on Windows, a console).
bool is_terminal(descriptor stream);

// Binary mode, a hint that the input is read once front to back, and a
// larger pipe where the system has one. A refusal of any of them changes
// nothing the tool relies on.
void prepare_input(descriptor stream);
void prepare_output(descriptor stream);

// True when `output` is the very file or block device that `input` is:
// reading it would read the tool's own output. On POSIX a regular file by
// its device and inode, a block device by its device number (is_one_file);
// on Windows, disk files alone, by volume and file index, and where the
// index cannot prove it, by the size and times (may_be_same_file; both in
// file_identity.hpp). A terminal or another character device on both sides
// is no loop.
bool is_same_file(descriptor input, descriptor output);

// Moves a seekable input back by `count` bytes that were read ahead but
// never used, so that whoever reads the stream next starts right after the
// last byte the tool took. Does nothing on a pipe or terminal.
void give_back(descriptor stream, std::uint64_t count);

// Closes `stream`; the error code of a failure that only shows on close
// (a deferred write error), or 0.
int close_checked(descriptor stream);

// The system's text for an error code, without a line end.
std::string_view error_text(int error);

// Reads and writes one descriptor. The writer's `close` closes it.
class descriptor_reader final : public byte_reader {
public:
    explicit descriptor_reader(descriptor stream) : stream_(stream) {}
    io_result read(unsigned char* into, std::size_t size) override {
        return platform::read(stream_, into, size);
    }

private:
    descriptor stream_;
};

class descriptor_writer final : public byte_writer {
public:
    explicit descriptor_writer(descriptor stream) : stream_(stream) {}
    io_result write(const char* bytes, std::size_t size) override {
        return platform::write(stream_, bytes, size);
    }
    int close() override { return close_checked(stream_); }

private:
    descriptor stream_;
};

// Whether a read of one descriptor would wait, and the monotonic clock.
// What the descriptor is, is asked here, once.
class descriptor_watch final : public input_watch {
public:
    explicit descriptor_watch(descriptor stream) : stream_(stream), kind_(input_kind_of(stream)) {}
    bool read_would_wait() override { return would_wait(stream_, kind_); }
    std::uint64_t now_ms() override { return monotonic_ms(); }

private:
    descriptor stream_;
    input_kind kind_;
};

#ifdef _WIN32
// Runs `run` over the UTF-16 argument vector turned into UTF-8, as POSIX
// systems pass it; for wmain.
int run_with_utf8_arguments(int argc, wchar_t** argv, int (*run)(int argc, char** argv));

// `path` as the tool opens it: as given when its full path is shorter than
// MAX_PATH, else that full path in the extended form (\\?\C:\..., or
// \\?\UNC\server\share\...), which has no such limit.
std::wstring long_path_form(const std::wstring& path);
#endif

}  // namespace zarn::platform
