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
#include <string>
#include <vector>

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
HANDLE system_handle(handle stream) {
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

bool is_disk_file(handle stream) {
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

handle open_map(const char* utf8_path) {
    const std::wstring path = to_wide(utf8_path);
    if (path.empty()) {
        return -1;
    }
    return ::_wopen(long_path_form(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

io_result read(handle stream, unsigned char* into, std::size_t size) {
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

io_result write(handle stream, const char* bytes, std::size_t size) {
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

bool would_wait(handle stream) {
    const HANDLE file = system_handle(stream);
    if (file == nullptr) {
        return false;
    }
    switch (::GetFileType(file)) {
    case FILE_TYPE_PIPE: {
        // Where the pipe cannot tell what it holds (wine cannot, for a
        // shell's pipe), the read may wait: a write too early costs little.
        DWORD available = 0;
        return ::PeekNamedPipe(file, nullptr, 0, nullptr, &available, nullptr) == 0 ||
               available == 0;
    }
    case FILE_TYPE_CHAR:
        // A console, or a device such as NUL: nothing tells whether a
        // read would wait.
        return true;
    default:
        return false;
    }
}

bool is_terminal(handle stream) {
    const HANDLE file = system_handle(stream);
    return file != nullptr && is_console(file);
}

namespace {

// Only a stream that is there: the C runtime's checks would end the process
// for one that is not.
void set_binary(handle stream) {
    if (system_handle(stream) != nullptr) {
        ::_setmode(stream, _O_BINARY);
    }
}

}  // namespace

void prepare_input(handle stream) { set_binary(stream); }

void prepare_output(handle stream) { set_binary(stream); }

namespace {

// The full, final path of an open file, or empty when the system cannot tell.
std::wstring final_path(HANDLE file) {
    const auto get = [file](std::wstring& into) {
        return ::GetFinalPathNameByHandleW(file, into.data(), static_cast<DWORD>(into.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    };
    // Too small a buffer gives the size it needs, with the terminating null.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = get(path);
    if (length >= path.size()) {
        path.resize(length);
        length = get(path);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

}  // namespace

bool is_same_regular_file(handle input, handle output) {
    if (input == output || !is_disk_file(input) || !is_disk_file(output)) {
        return false;
    }
    // The volume and the 128-bit file index. (GetFileInformationByHandle
    // would give the same, but fails under wine on a standard stream that
    // came from the shell.)
    FILE_ID_INFO in{};
    FILE_ID_INFO out{};
    if (::GetFileInformationByHandleEx(system_handle(input), FileIdInfo, &in, sizeof in) == 0 ||
        ::GetFileInformationByHandleEx(system_handle(output), FileIdInfo, &out, sizeof out) == 0 ||
        std::memcmp(&in.FileId, &out.FileId, sizeof in.FileId) != 0) {
        return false;
    }
    if (in.VolumeSerialNumber != 0 && in.VolumeSerialNumber == out.VolumeSerialNumber) {
        return true;
    }
    // The same file index with two different serials, or a serial of 0, is
    // in doubt. A serial of 0 means that the system could not tell the
    // volume (wine gives it for a file system that no drive letter maps),
    // and the index alone may be another volume's file. Two serials do not
    // prove two volumes: wine gives each drive letter its own, so one file
    // reached through two letters (a hard link, a bind mount, a letter for a
    // folder of another) shows two. The same final path proves one file;
    // different final paths prove nothing, since a hard link or a bind mount
    // gives one file two. One file seen through two handles at one moment
    // has one size and one set of times: a difference in them proves two
    // files, as it almost always does for two files of two volumes. Short of
    // a proof it is one file: a refusal loses nothing, while a loop fills the
    // disk.
    const std::wstring input_path = final_path(system_handle(input));
    if (!input_path.empty() && input_path == final_path(system_handle(output))) {
        return true;
    }
    FILE_BASIC_INFO in_times{};
    FILE_BASIC_INFO out_times{};
    FILE_STANDARD_INFO in_size{};
    FILE_STANDARD_INFO out_size{};
    if (::GetFileInformationByHandleEx(system_handle(input), FileBasicInfo, &in_times,
                                       sizeof in_times) != 0 &&
        ::GetFileInformationByHandleEx(system_handle(output), FileBasicInfo, &out_times,
                                       sizeof out_times) != 0 &&
        (in_times.ChangeTime.QuadPart != out_times.ChangeTime.QuadPart ||
         in_times.LastWriteTime.QuadPart != out_times.LastWriteTime.QuadPart)) {
        return false;
    }
    return ::GetFileInformationByHandleEx(system_handle(input), FileStandardInfo, &in_size,
                                          sizeof in_size) == 0 ||
           ::GetFileInformationByHandleEx(system_handle(output), FileStandardInfo, &out_size,
                                          sizeof out_size) == 0 ||
           in_size.EndOfFile.QuadPart == out_size.EndOfFile.QuadPart;
}

void give_back(handle stream, std::uint64_t count) {
    if (count == 0 || count > static_cast<std::uint64_t>(INT_MAX) || !is_disk_file(stream)) {
        return;
    }
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(count);
    ::SetFilePointerEx(system_handle(stream), back, nullptr, FILE_CURRENT);
}

int close_checked(handle stream) {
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
