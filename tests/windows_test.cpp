// SPDX-License-Identifier: MIT
// The Windows platform as its users meet it, run as a Windows program: long
// paths in the extended form, what each kind of input is and whether a read
// of it would wait, the tool started without each standard handle, and the
// manifest and version resource of the built .exe.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "platform.hpp"
#include "text_diff.hpp"

namespace zarn::platform {
namespace {

// Checks the platform layer on Windows from two sides: path forms and input kinds by direct calls,
// the built tool by starting it and by reading the resources of its .exe. A scratch_file gives the
// child process inheritable handles for its standard streams, and the test reads the results back
// once the child has ended. The tests share no state but the current folder, where their relative
// file names land and which the launched tool inherits. Handles to a scratch file have to be
// closed before it goes out of scope, as they are opened without delete sharing.
std::wstring current_folder() {
    // With no buffer the call returns the size needed, terminator included.
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    // With a buffer that fits, the same call returns the length without the terminator, so the
    // resize cuts off the trailing null. Left in, it would sit in the middle of the expected
    // paths.
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

// Zero or fewer times gives an empty text.
std::wstring repeated(const std::wstring& part, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// Turns each wide unit into one char, so ASCII alone comes through unchanged. The result is for
// comparisons and messages, not for opening files.
std::string narrow(const std::wstring& wide) { return {wide.begin(), wide.end()}; }

// Compares strings alone: none of the paths has to exist, and nothing is opened.
TEST(LongPathForm, ShortPathsStayAsGivenLongOnesAreMadeFullAndExtended) {
    const std::wstring here = current_folder();
    // 29 characters with the separator, ten times, so this part by itself is already past the
    // classic limit of 260.
    const std::wstring deep = repeated(L"folder-of-thirty-characters-\\", 10);  // 290 characters
    const std::wstring deep_slashes = repeated(L"folder-of-thirty-characters-/", 10);
    struct path_case {
        std::wstring given;
        std::wstring opened;
    };
    const std::vector<path_case> cases = {
        {L"map.map", L"map.map"},
        {L"a/../b/./map.map", L"a/../b/./map.map"},
        {L"C:\\maps\\map.map", L"C:\\maps\\map.map"},
        {L"\\\\server\\share\\map.map", L"\\\\server\\share\\map.map"},
        {deep + L"map.map", L"\\\\?\\" + here + L"\\" + deep + L"map.map"},
        {deep_slashes + L"map.map", L"\\\\?\\" + here + L"\\" + deep + L"map.map"},
        {L"x\\..\\" + deep + L".\\map.map", L"\\\\?\\" + here + L"\\" + deep + L"map.map"},
        {L"C:\\" + deep + L"map.map", L"\\\\?\\C:\\" + deep + L"map.map"},
        {L"C:/" + deep_slashes + L"map.map", L"\\\\?\\C:\\" + deep + L"map.map"},
        {L"\\\\server\\share\\" + deep + L"map.map",
         L"\\\\?\\UNC\\server\\share\\" + deep + L"map.map"},
        {L"//server/share/" + deep_slashes + L"map.map",
         L"\\\\?\\UNC\\server\\share\\" + deep + L"map.map"},
        {L"\\\\?\\C:\\" + deep + L"map.map", L"\\\\?\\C:\\" + deep + L"map.map"},
        // The extended and the device forms, with slashes or backslashes.
        {L"//?/C:/maps/map.map", L"//?/C:/maps/map.map"},
        {L"//./C:/maps/map.map", L"//./C:/maps/map.map"},
        {L"\\\\.\\C:\\maps\\map.map", L"\\\\.\\C:\\maps\\map.map"},
        {L"//?/C:/" + deep_slashes + L"map.map", L"\\\\?\\C:\\" + deep + L"map.map"},
        {L"//./C:/" + deep_slashes + L"map.map", L"\\\\?\\C:\\" + deep + L"map.map"},
        {L"\\\\.\\C:\\" + deep + L"map.map", L"\\\\?\\C:\\" + deep + L"map.map"},
    };
    for (const path_case& c : cases) {
        // The message shows 40 characters of the given path, enough to tell the prefix.
        EXPECT_SAME_TEXT(narrow(long_path_form(c.given)), narrow(c.opened))
            << narrow(c.given).substr(0, 40);
    }
}

// A file that the started tool reads or writes, removed at the end.
class scratch_file {
public:
    // CREATE_ALWAYS empties a file left by an earlier run. The handle shares nothing, so it is
    // closed here to let later opens succeed.
    explicit scratch_file(const std::wstring& name, const std::string& bytes = "") : name_(name) {
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD put = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
        CloseHandle(file);
    }
    // A copy would delete the same file a second time, possibly while the other object still uses
    // it.
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    ~scratch_file() { DeleteFileW(name_.c_str()); }

    // The TRUE in the attributes makes the handle inheritable, which a child needs to use it as a
    // standard stream. Read and write sharing lets the tool open the map by path while the test
    // holds it as input. The caller owns the handle and closes it.
    [[nodiscard]] HANDLE open_inherited(DWORD access) const {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        return CreateFileW(name_.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    [[nodiscard]] std::string read() const {
        const HANDLE file = open_inherited(GENERIC_READ);
        std::string bytes;
        std::array<char, 4096> buffer{};
        DWORD got = 0;
        // A successful read of zero bytes is the end of the file: 5000 bytes arrive as 4096, 904
        // and then 0. Nothing translates line ends, so "\r\n" stays visible to the comparison.
        while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
               got > 0) {
            bytes.append(buffer.data(), got);
        }
        CloseHandle(file);
        return bytes;
    }

private:
    std::wstring name_;
};

// The flags say which standard handles the tool is started without; the last three members are
// what it must then leave behind. Arguments begin with their own space, since they are appended
// directly to the quoted program name.
struct launch_case {
    const char* name;
    bool no_input;
    bool no_output;
    bool no_error;
    std::wstring arguments;
    std::string out;
    std::string err;
    DWORD status;
};

TEST(Launch, WithoutEachStandardHandleTheToolEndsAsOnPosix) {
    // What the POSIX build gives with the same descriptors closed.
    using testing::start_line;
    const std::string write_error = "zarn-starts: cannot write standard output: ";
    const std::string line = start_line(1, 1, "0.000000");
    const scratch_file starts(L"launch-starts.map", testing::map_bytes(2, 2, {{1, 1}}));
    const scratch_file none_map(L"launch-none.map", testing::map_bytes(2, 2));
    // A missing stream matters only when it is used: without output, the map that gives a line
    // ends with 1 and the map that gives none ends with 0. A missing input is likewise harmless
    // when the map comes by path. The message for a path that does not open is expected on
    // standard output, so it is seen even without an error stream.
    const std::vector<launch_case> cases = {
        {"all there", false, false, false, L" launch-starts.map", line, "", 0},
        {"no input, the map on it", true, false, false, L"", "",
         "zarn-starts: cannot read standard input: Bad file descriptor\r\n", 1},
        {"no input, the map by path", true, false, false, L" launch-starts.map", line, "", 0},
        {"no output, lines to write", false, true, false, L" launch-starts.map", "",
         write_error + "Bad file descriptor\r\n", 1},
        {"no output, nothing to write", false, true, false, L" launch-none.map", "", "", 0},
        {"no error stream", false, false, true, L" launch-starts.map", line, "", 0},
        {"no error stream, a path that does not open", false, false, true, L" missing.map",
         "Error opening file missing.map\r\n", "", 1},
        {"no output and no error stream", false, true, true, L" launch-starts.map", "", "", 1},
        {"none of the three", true, true, true, L"", "", "", 1},
    };
    for (const launch_case& c : cases) {
        // Made anew for each case, so no output of an earlier case can be read as this one's.
        const scratch_file out(L"launch.out");
        const scratch_file err(L"launch.err");
        // All three are opened even when the case withholds one, which keeps the closing below the
        // same for every case. An inherited handle shares its file position with the original, so
        // each case needs a fresh one to start at byte 0.
        const HANDLE in_handle = starts.open_inherited(GENERIC_READ);
        const HANDLE out_handle = out.open_inherited(GENERIC_WRITE);
        const HANDLE err_handle = err.open_inherited(GENERIC_WRITE);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag the three handle fields are ignored. It also requires handle
        // inheritance, the TRUE passed to CreateProcessW.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = c.no_input ? nullptr : in_handle;
        startup.hStdOutput = c.no_output ? nullptr : out_handle;
        startup.hStdError = c.no_error ? nullptr : err_handle;
        const std::wstring tool = ZARN_TOOL_EXE;
        // The quotes keep a tool path with spaces in one piece, as no separate application name is
        // passed. The string is not const because CreateProcessW may write to the command buffer.
        std::wstring command = L"\"" + tool + L"\"" + c.arguments;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &process))
            << c.name;
        // A tool that hangs, for instance waiting for input, is ended after 60 seconds instead of
        // blocking the whole run. The outcome is kept and checked only after the handles are
        // closed.
        const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
        if (!ended) {
            TerminateProcess(process.hProcess, 124);
        }
        DWORD status = 0;
        // Has to come before the process handle is closed.
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // Open handles without delete sharing would keep the destructors of out and err from
        // removing their files.
        CloseHandle(in_handle);
        CloseHandle(out_handle);
        CloseHandle(err_handle);
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_SAME_TEXT(out.read(), c.out) << c.name;
        EXPECT_SAME_TEXT(err.read(), c.err) << c.name;
    }
}

// A descriptor of the C runtime over a handle, closed (with its handle) at
// the end of the test.
struct runtime_descriptor {
    // The descriptor takes over the handle, so the caller must not call CloseHandle on it. A
    // failed conversion leaves fd at -1, which the destructor skips.
    explicit runtime_descriptor(HANDLE handle)
        : fd(_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY)) {}
    runtime_descriptor(const runtime_descriptor&) = delete;
    runtime_descriptor& operator=(const runtime_descriptor&) = delete;
    ~runtime_descriptor() {
        if (fd >= 0) {
            _close(fd);
        }
    }
    int fd;
};

// The kind depends on what the input is, the waiting on what it holds at the moment: both pipes
// are may_wait, but only the empty one would block.
TEST(PlatformStreams, WhatEachInputIsAndOnlyAnEmptyPipeOrADeviceWouldWait) {
    const scratch_file map(L"watch.map", testing::map_bytes(1, 1, {{0, 0}}));
    HANDLE empty_read = nullptr;
    HANDLE empty_write = nullptr;
    HANDLE holding_read = nullptr;
    HANDLE holding_write = nullptr;
    ASSERT_TRUE(CreatePipe(&empty_read, &empty_write, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&holding_read, &holding_write, nullptr, 0));
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(holding_write, "a", 1, &put, nullptr));
    // Declared after the scratch file and so destroyed before it, which closes the handle in time
    // for the deletion.
    const runtime_descriptor file(map.open_inherited(GENERIC_READ));
    const runtime_descriptor empty(empty_read);
    const runtime_descriptor holding(holding_read);
    const runtime_descriptor device(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    struct stream_case {
        const char* name;
        int fd;
        input_kind kind;
        bool waits;
    };
    // For a device the kind cannot be told, and the expected answer is then the cautious one, that
    // a read would wait.
    const std::vector<stream_case> cases = {
        {"a disk file", file.fd, input_kind::never_waits, false},
        {"an empty pipe", empty.fd, input_kind::may_wait, true},
        {"a pipe that holds a byte", holding.fd, input_kind::may_wait, false},
        {"a device (NUL)", device.fd, input_kind::cannot_tell, true},
    };
    for (const stream_case& c : cases) {
        // Stops the test if a handle could not be turned into a descriptor, before the calls below
        // use it.
        ASSERT_GE(c.fd, 0) << c.name;
        EXPECT_EQ(input_kind_of(c.fd), c.kind) << c.name;
        EXPECT_EQ(descriptor_watch(c.fd).read_would_wait(), c.waits) << c.name;
    }
    // The write ends stay open until the checks are over: with its writer gone, the empty pipe
    // would report its end at once instead of waiting. The read ends are closed by their
    // descriptors.
    CloseHandle(empty_write);
    CloseHandle(holding_write);
}

// The text of a string of the tool's version resource.
std::wstring version_string(const std::vector<char>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT size = 0;
    // Strings are stored per language and code page, and only this one block is searched.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    // On success value points into info itself, so it must not be freed and is valid only as long
    // as info is. The return below copies the text up to its null.
    if (VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &size) == 0 ||
        value == nullptr) {
        // A missing string becomes an empty one, so the comparison fails with a readable message
        // rather than on a null pointer.
        return L"";
    }
    return value;
}

TEST(Resources, TheExeSaysWhatItIs) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(ZARN_TOOL_EXE, &ignored);
    // A size of 0 means the version information could not be found, and nothing after this could
    // work.
    ASSERT_GT(size, 0U);
    std::vector<char> info(size);
    ASSERT_NE(GetFileVersionInfoW(ZARN_TOOL_EXE, 0, size, info.data()), 0);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    ASSERT_NE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size), 0);
    // The major number is in the high 16 bits and the minor in the low ones: 2.5 would be
    // 0x00020005.
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD{ZARN_VERSION_MAJOR} << 16U | ZARN_VERSION_MINOR);
    // The patch number takes the high half and the low half must be zero: patch 3 would be
    // 0x00030000.
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD{ZARN_VERSION_PATCH} << 16U);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    const std::vector<std::pair<const wchar_t*, std::wstring>> strings = {
        {L"FileVersion", ZARN_VERSION},
        {L"ProductVersion", ZARN_VERSION},
        {L"ProductName", ZARN_NAME},
        {L"InternalName", ZARN_NAME},
        {L"FileDescription", ZARN_DESCRIPTION},
        {L"OriginalFilename", std::wstring(ZARN_NAME) + L".exe"},
        {L"CompanyName", ZARN_VENDOR},
        {L"LegalCopyright", ZARN_COPYRIGHT},
    };
    for (const auto& [name, text] : strings) {
        EXPECT_SAME_TEXT(narrow(version_string(info, name)), narrow(text)) << narrow(name);
    }

    // Mapped as data, so none of the tool's code runs in the test process, but its resources can
    // be found.
    const HMODULE image =
        LoadLibraryExW(ZARN_TOOL_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    // Type 24 is the manifest type, and 1 is the name under which an .exe carries the manifest
    // used at its start.
    const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(image, found)));
    // Resource data has no terminating null, so the length comes from SizeofResource. The copy is
    // made before FreeLibrary, which invalidates the pointer.
    const std::string manifest(text, SizeofResource(image, found));
    FreeLibrary(image);
    // Each part is searched for by itself, so their order in the manifest is free, but spacing,
    // quotes and attribute order must match exactly.
    for (const char* part :
         {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
          "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>",
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
          "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace zarn::platform
