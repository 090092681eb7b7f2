// SPDX-License-Identifier: MIT
// The platform layer on Windows: the C runtime's descriptors name the
// streams, and the bytes move through Win32's ReadFile and WriteFile on the
// handles behind them. That bypasses the runtime's text mode, in which a byte
// 0x1A would end the map and CR LF would lose its CR (the streams are set to
// binary mode all the same); lines get their CR LF from the tool itself.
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

DWORD clamp(std::size_t size) {
    return size < static_cast<std::size_t>(INT_MAX) ? static_cast<DWORD>(size) : DWORD{INT_MAX};
}

std::wstring to_wide(const char* utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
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

// The Win32 handle behind a descriptor, or null when there is none (a
// descriptor that was never open, or a process started without that stream).
HANDLE system_handle(handle stream) {
    const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(stream));
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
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

bool is_disk_file(handle stream) {
    const HANDLE file = system_handle(stream);
    return file != nullptr && ::GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

handle open_map(const char* utf8_path) {
    const std::wstring path = to_wide(utf8_path);
    if (path.empty()) {
        return -1;
    }
    return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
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
        return {0, errno_of(error)};
    }
    return {got, 0};
}

io_result write(handle stream, const char* bytes, std::size_t size) {
    const HANDLE file = system_handle(stream);
    if (file == nullptr) {
        return {0, EBADF};
    }
    DWORD put = 0;
    if (::WriteFile(file, bytes, clamp(size), &put, nullptr) == 0) {
        return {0, errno_of(::GetLastError())};
    }
    return {put, 0};
}

void prepare_input(handle stream) { ::_setmode(stream, _O_BINARY); }

void prepare_output(handle stream) { ::_setmode(stream, _O_BINARY); }

bool is_same_regular_file(handle input, handle output) {
    if (input == output || !is_disk_file(input) || !is_disk_file(output)) {
        return false;
    }
    // The volume and the 128-bit file index. (GetFileInformationByHandle
    // would give the same, but fails under wine on a standard stream that
    // came from the shell.) A volume serial of 0 means that the system could
    // not tell the volume (wine, for such a stream): the file index decides.
    FILE_ID_INFO in{};
    FILE_ID_INFO out{};
    if (::GetFileInformationByHandleEx(system_handle(input), FileIdInfo, &in, sizeof in) == 0 ||
        ::GetFileInformationByHandleEx(system_handle(output), FileIdInfo, &out, sizeof out) == 0) {
        return false;
    }
    const bool same_volume = in.VolumeSerialNumber == out.VolumeSerialNumber ||
                             in.VolumeSerialNumber == 0 || out.VolumeSerialNumber == 0;
    return same_volume && std::memcmp(&in.FileId, &out.FileId, sizeof in.FileId) == 0;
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
