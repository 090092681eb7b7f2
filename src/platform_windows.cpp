// SPDX-License-Identifier: MIT
// The platform layer on Windows, over the C runtime's descriptors and Win32.
// Both standard streams are switched to binary mode: in text mode a byte
// 0x1A would end the map and CR LF would lose its CR. Lines get their CR LF
// from the tool itself.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform.hpp"

namespace zarn::platform {

namespace {

// _read and _write return an int and refuse counts above INT_MAX, so a larger request becomes a
// shorter transfer that the caller sees in the returned count.
unsigned int clamp(std::size_t size) {
    return size < static_cast<std::size_t>(INT_MAX) ? static_cast<unsigned int>(size) : INT_MAX;
}

std::wstring to_wide(const char* utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // Zero means the conversion failed. Returning here also keeps the subtraction below from
    // wrapping round.
    if (size <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
    // Passing -1 as the length made the size include the terminating null: "ab" gives 3, trimmed
    // here to 2.
    wide.resize(static_cast<std::size_t>(size) - 1);
    return wide;
}

std::string to_utf8(const wchar_t* wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size) - 1);
    return utf8;
}

// The descriptor still owns the handle, so it is closed through _close and not through
// CloseHandle.
HANDLE system_handle(handle stream) { return reinterpret_cast<HANDLE>(::_get_osfhandle(stream)); }

bool is_disk_file(handle stream) {
    const HANDLE file = system_handle(stream);
    return file != INVALID_HANDLE_VALUE && ::GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

open_result open_map(const char* utf8_path) {
    const std::wstring path = to_wide(utf8_path);
    // Covers both an empty argument and a failed conversion, so neither reaches _wopen.
    if (path.empty()) {
        return {-1, ENOENT};
    }
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        return {-1, errno};
    }
    return {fd, 0};
}

void close(handle stream) { ::_close(stream); }

io_result read(handle stream, unsigned char* into, std::size_t size) {
    // A result of 0 passes through as the end of input, with no error; only a negative one makes
    // errno meaningful.
    const int got = ::_read(stream, into, clamp(size));
    if (got < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(got), 0};
}

io_result write(handle stream, const char* bytes, std::size_t size) {
    const int put = ::_write(stream, bytes, clamp(size));
    if (put < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(put), 0};
}

void prepare_input(handle stream) { ::_setmode(stream, _O_BINARY); }

void prepare_output(handle stream) { ::_setmode(stream, _O_BINARY); }

// A file index is unique only within its volume, so the serial number and both halves of the index
// must match. If either query fails, the answer is false.
bool is_same_regular_file(handle input, handle output) {
    if (input == output || !is_disk_file(input) || !is_disk_file(output)) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION in{};
    BY_HANDLE_FILE_INFORMATION out{};
    return ::GetFileInformationByHandle(system_handle(input), &in) != 0 &&
           ::GetFileInformationByHandle(system_handle(output), &out) != 0 &&
           in.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
           in.nFileIndexHigh == out.nFileIndexHigh && in.nFileIndexLow == out.nFileIndexLow;
}

// Moves the file position back over bytes read but not used: at position 100, a count of 5 leaves
// it at 95. Pipes and consoles have no position to move, so only disk files get that far.
void give_back(handle stream, std::uint64_t count) {
    if (count == 0 || count > static_cast<std::uint64_t>(INT_MAX) || !is_disk_file(stream)) {
        return;
    }
    ::_lseeki64(stream, -static_cast<long long>(count), SEEK_CUR);
}

int close_checked(handle stream) {
    if (::_close(stream) != 0 && errno != EBADF) {
        return errno;
    }
    return 0;
}

// The view points into strerror's own buffer, so use or copy it before the next strerror call on
// this thread.
std::string_view error_text(int error) { return std::strerror(error); }

int run_with_utf8_arguments(int argc, wchar_t** argv, int (*run)(int argc, char** argv)) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(to_utf8(argv[i]));
    }
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    // Pointers are taken only once the vector is complete, because growth could move the strings.
    // They stay valid while run executes.
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    // As for main, argv[argc] is null.
    pointers.push_back(nullptr);
    return run(argc, pointers.data());
}

}  // namespace zarn::platform
