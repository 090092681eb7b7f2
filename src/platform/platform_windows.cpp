// SPDX-License-Identifier: MIT
// The platform layer on Windows: the C runtime's descriptors name the
// streams, and the bytes move through Win32's ReadFile and WriteFile on the
// handles behind them. That bypasses the runtime's text mode, in which a byte
// 0x1A would end the map and CR LF would lose its CR (the streams are set to
// binary mode all the same); lines get their CR LF from the tool itself. A
// console gets the text through its UTF-16 interface instead, so that it
// shows the text as written whatever its code page; files and pipes get the
// exact bytes.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "file_identity.hpp"
#include "platform.hpp"

namespace zarn::platform {

namespace {

DWORD clamp(std::size_t size) {
    return size < static_cast<std::size_t>(INT_MAX) ? static_cast<DWORD>(size) : DWORD{INT_MAX};
}

// The conversions never fail on text: a sequence that is not valid becomes
// U+FFFD. The sizes count the terminating null, which is dropped.
std::wstring to_wide(const char* utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string to_utf8(const wchar_t* wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

// The errno code closest to a Win32 error, so that messages read as on POSIX.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_INVALID_FUNCTION:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

// The Win32 handle behind a descriptor, or null when there is none. The C
// runtime gives -1 (INVALID_HANDLE_VALUE) for a descriptor that is not open,
// and -2 for a standard stream of a process started without it (as a GUI
// parent may start it); a null handle can come from such a parent too. The
// tool asks the runtime only about the three standard descriptors, which it
// always holds, and the one _wopen has just returned, and calls _setmode and
// _close only where there is a handle: no call of it meets the parameter
// checks that would end the process.
HANDLE system_handle(descriptor stream) {
    const std::intptr_t file = ::_get_osfhandle(stream);
    if (file == -1 || file == -2 || file == 0) {
        return nullptr;
    }
    // _get_osfhandle gives the handle as an integer, the one form the
    // runtime has for it; a HANDLE is only passed back to the system, never
    // dereferenced, so the cast hides nothing from the optimiser.
    return reinterpret_cast<HANDLE>(file);  // NOLINT(performance-no-int-to-ptr)
}

bool is_directory(HANDLE file) {
    FILE_BASIC_INFO info{};
    return ::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info) != 0 &&
           (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_console(HANDLE file) {
    DWORD mode = 0;
    return ::GetConsoleMode(file, &mode) != 0;
}

// The length of the UTF-8 sequence that `lead` starts; 1 for a byte that
// starts none, which the conversion shows as U+FFFD.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0xC0U) {
        return 1;
    }
    if (lead < 0xE0U) {
        return 2;
    }
    if (lead < 0xF0U) {
        return 3;
    }
    return lead < 0xF8U ? 4 : 1;
}

// The end of the last whole UTF-8 sequence among the first `size` of more
// bytes: where a piece of a longer text can end without cutting one.
std::size_t whole_sequences(const char* bytes, std::size_t size) {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0U) != 0x80U) {
            return sequence_length(byte) > back ? size - back : size;
        }
    }
    return size;
}

bool write_wide(HANDLE console, const wchar_t* text, std::size_t size) {
    while (size > 0) {
        DWORD put = 0;
        if (::WriteConsoleW(console, text, clamp(size), &put, nullptr) == 0 || put == 0) {
            return false;
        }
        text += put;
        size -= put;
    }
    return true;
}

// Writes UTF-8 text to a console as UTF-16, a piece at a time, each piece
// ending after a whole sequence (of at most 4 bytes, so a piece is never
// empty).
io_result write_console(HANDLE console, const char* bytes, std::size_t size) {
    constexpr std::size_t PIECE = 4096;
    std::array<wchar_t, PIECE> wide{};
    const std::size_t total = size;
    while (size > 0) {
        const std::size_t piece = size <= PIECE ? size : whole_sequences(bytes, PIECE);
        const int count = ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(piece),
                                                wide.data(), static_cast<int>(wide.size()));
        if (count <= 0 || !write_wide(console, wide.data(), static_cast<std::size_t>(count))) {
            return {0, errno_of(::GetLastError())};
        }
        bytes += piece;
        size -= piece;
    }
    return {total, 0};
}

bool is_disk_file(descriptor stream) {
    const HANDLE file = system_handle(stream);
    return file != nullptr && ::GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

std::wstring long_path_form(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path;
    }
    // The full path, as Windows resolves it: from the current folder or
    // drive, with . and .. taken out and / turned into \.
    // The first call gives the size with the terminating null, the second
    // the length without it.
    std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                   nullptr));
    if (full.size() < MAX_PATH) {
        return path;
    }
    // Given with slashes (//?/C:/... or //./C:/...), the extended and the
    // device forms come back from GetFullPathNameW with backslashes: the
    // extended form already, or the device form made one.
    if (full.rfind(L"\\\\?\\", 0) == 0) {
        return full;
    }
    if (full.rfind(L"\\\\.\\", 0) == 0) {
        return L"\\\\?\\" + full.substr(4);
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

descriptor open_map(const char* utf8_path) {
    const std::wstring path = to_wide(utf8_path);
    if (path.empty()) {
        return -1;
    }
    return ::_wopen(long_path_form(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

io_result read(descriptor stream, unsigned char* into, std::size_t size) {
    const HANDLE file = system_handle(stream);
    if (file == nullptr) {
        return {0, EBADF};
    }
    DWORD got = 0;
    if (::ReadFile(file, into, clamp(size), &got, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        // A pipe whose writer has gone is at its end.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return {0, 0};
        }
        // What Windows says for a directory is also what it says for much
        // else: a directory is named as such, as on POSIX.
        if (error == ERROR_INVALID_FUNCTION && is_directory(file)) {
            return {0, EISDIR};
        }
        return {0, errno_of(error)};
    }
    return {got, 0};
}

io_result write(descriptor stream, const char* bytes, std::size_t size) {
    const HANDLE file = system_handle(stream);
    if (file == nullptr) {
        return {0, EBADF};
    }
    if (is_console(file)) {
        return write_console(file, bytes, size);
    }
    DWORD put = 0;
    if (::WriteFile(file, bytes, clamp(size), &put, nullptr) == 0) {
        return {0, errno_of(::GetLastError())};
    }
    return {put, 0};
}

input_kind input_kind_of(descriptor stream) {
    const HANDLE file = system_handle(stream);
    if (file == nullptr) {
        // No stream: the read fails at once.
        return input_kind::never_waits;
    }
    switch (::GetFileType(file)) {
    case FILE_TYPE_PIPE:
        return input_kind::may_wait;
    case FILE_TYPE_CHAR:
        // A console, or a device such as NUL: nothing tells whether a
        // read would wait.
        return input_kind::cannot_tell;
    default:
        return input_kind::never_waits;
    }
}

bool would_wait(descriptor stream, input_kind kind) {
    if (kind != input_kind::may_wait) {
        return kind == input_kind::cannot_tell;
    }
    const HANDLE pipe = system_handle(stream);
    // Where the pipe cannot tell what it holds (wine cannot, for a shell's
    // pipe), the read may wait: a write too early costs little.
    DWORD available = 0;
    return pipe == nullptr ||
           ::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) == 0 || available == 0;
}

// The performance counter: GetTickCount64 moves in steps of 10 to 16 ms,
// which would make a 52 ms read look shorter than the 50 ms bound. The
// counter's frequency is fixed at boot; split so that nothing overflows.
std::uint64_t monotonic_ms() {
    static const std::uint64_t per_second = [] {
        LARGE_INTEGER frequency{};
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<std::uint64_t>(frequency.QuadPart);
    }();
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
    return ticks / per_second * 1000U + ticks % per_second * 1000U / per_second;
}

bool is_terminal(descriptor stream) {
    const HANDLE file = system_handle(stream);
    return file != nullptr && is_console(file);
}

namespace {

// Only a stream that is there: the C runtime's checks would end the process
// for one that is not.
void set_binary(descriptor stream) {
    if (system_handle(stream) != nullptr) {
        ::_setmode(stream, _O_BINARY);
    }
}

}  // namespace

void prepare_input(descriptor stream) { set_binary(stream); }

void prepare_output(descriptor stream) { set_binary(stream); }

namespace {

file_id id_of(const FILE_ID_INFO& info) {
    file_id id;
    id.volume_serial = info.VolumeSerialNumber;
    static_assert(sizeof info.FileId == sizeof id.index);
    std::memcpy(id.index.data(), &info.FileId, sizeof id.index);
    return id;
}

file_id id_of(const BY_HANDLE_FILE_INFORMATION& info) {
    file_id id;
    id.volume_serial = info.dwVolumeSerialNumber;
    const std::uint64_t index =
        (std::uint64_t{info.nFileIndexHigh} << 32U) | std::uint64_t{info.nFileIndexLow};
    std::memcpy(id.index.data(), &index, sizeof index);
    return id;
}

std::int64_t from_parts(DWORD high, DWORD low) {
    return static_cast<std::int64_t>((std::uint64_t{high} << 32U) | std::uint64_t{low});
}

// What the queries of Windows 8 and later, and those of every Windows,
// answer for one open file.
struct answers {
    std::optional<file_id> id;
    std::optional<file_stamp> stamp;
};

answers newer_queries(HANDLE file) {
    answers got;
    FILE_ID_INFO id{};
    if (::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id) != 0) {
        got.id = id_of(id);
    }
    FILE_BASIC_INFO times{};
    FILE_STANDARD_INFO size{};
    if (::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times) != 0 &&
        ::GetFileInformationByHandleEx(file, FileStandardInfo, &size, sizeof size) != 0) {
        got.stamp = file_stamp{size.EndOfFile.QuadPart, times.ChangeTime.QuadPart,
                               times.LastWriteTime.QuadPart};
    }
    return got;
}

answers oldest_query(HANDLE file) {
    answers got;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info) != 0) {
        got.id = id_of(info);
        // No change time here: 0 on both sides.
        got.stamp = file_stamp{from_parts(info.nFileSizeHigh, info.nFileSizeLow), 0,
                               from_parts(info.ftLastWriteTime.dwHighDateTime,
                                          info.ftLastWriteTime.dwLowDateTime)};
    }
    return got;
}

}  // namespace

bool is_same_file(descriptor input, descriptor output) {
    if (input == output || !is_disk_file(input) || !is_disk_file(output)) {
        return false;
    }
    // FileIdInfo first, whose 128-bit index is the only one of ReFS (and
    // GetFileInformationByHandle fails under wine on a standard stream that
    // came from the shell); where it fails, as before Windows 8, the query
    // every Windows has. Each fact is compared only as one query gave it for
    // both files.
    const answers in = newer_queries(system_handle(input));
    const answers out = newer_queries(system_handle(output));
    same_file_facts facts;
    if (in.id && out.id) {
        facts.input_id = in.id;
        facts.output_id = out.id;
    }
    if (in.stamp && out.stamp) {
        facts.input_stamp = in.stamp;
        facts.output_stamp = out.stamp;
    }
    if (!facts.input_id || !facts.input_stamp) {
        const answers old_in = oldest_query(system_handle(input));
        const answers old_out = oldest_query(system_handle(output));
        if (!facts.input_id && old_in.id && old_out.id) {
            facts.input_id = old_in.id;
            facts.output_id = old_out.id;
        }
        if (!facts.input_stamp && old_in.stamp && old_out.stamp) {
            facts.input_stamp = old_in.stamp;
            facts.output_stamp = old_out.stamp;
        }
    }
    return may_be_same_file(facts);
}

void give_back(descriptor stream, std::uint64_t count) {
    if (count == 0 || count > static_cast<std::uint64_t>(INT_MAX) || !is_disk_file(stream)) {
        return;
    }
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(count);
    ::SetFilePointerEx(system_handle(stream), back, nullptr, FILE_CURRENT);
}

int close_checked(descriptor stream) {
    // A stream that is not there was never open: as on POSIX, nothing that
    // was to be written to it is lost that a write has not reported already.
    const HANDLE file = system_handle(stream);
    if (file == nullptr) {
        return 0;
    }
    if (::_close(stream) != 0 && errno != EBADF) {
        return errno;
    }
    return 0;
}

std::string_view error_text(int error) { return std::strerror(error); }

int run_with_utf8_arguments(int argc, wchar_t** argv, int (*run)(int argc, char** argv)) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(to_utf8(argv[i]));
    }
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return run(argc, pointers.data());
}

}  // namespace zarn::platform
