#include "os/os.h"

#include <windows.h>

#include <ntsecapi.h>
#include <shellapi.h>

#include <array>
#include <cstdlib>

namespace os {
namespace {

static_assert(not_found == ERROR_FILE_NOT_FOUND);

constexpr std::size_t max_text_units = 300;
constexpr std::size_t console_read_size = 4096;
constexpr char ctrl_z = '\x1a';

// Lets unique_ptr call a Win32 function as its deleter. It skips null but not
// INVALID_HANDLE_VALUE, so a handle from CreateFileW has to be tested before it is wrapped.
template <auto close>
struct Closer {
    void operator()(void* handle) const { close(handle); }
};
using Handle = std::unique_ptr<void, Closer<CloseHandle>>;
using ArgumentList = std::unique_ptr<wchar_t*, Closer<LocalFree>>;

// Each unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view text) {
    const auto convert = [&](char* out, int room) {
        return WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out,
                                   room, nullptr, nullptr);
    };
    // With no room given, the call only returns the size needed. The length is passed explicitly,
    // so no terminator is counted, and empty text makes both calls fail harmlessly and gives an
    // empty string.
    const int size = convert(nullptr, 0);
    std::string result(static_cast<std::size_t>(size), '\0');
    convert(result.data(), size);
    return result;
}

// Empty if the code page does not allow the flags.
std::wstring to_utf16(std::string_view text, UINT code_page, DWORD flags) {
    const auto convert = [&](wchar_t* out, int room) {
        return MultiByteToWideChar(code_page, flags, text.data(), static_cast<int>(text.size()),
                                   out, room);
    };
    const int size = convert(nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    convert(result.data(), size);
    return result;
}

// GetConsoleMode succeeds only for a console, so a stream redirected to a file or pipe counts as
// plain.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != FALSE;
}

// ReadFile and ReadConsoleA take the same five arguments here, so both share this handling of
// results.
template <typename Read>
Transfer read_with(Read read, HANDLE handle, std::span<char> space) {
    DWORD size = 0;
    if (read(handle, space.data(), static_cast<DWORD>(space.size()), &size, nullptr)) {
        return {.size = size};
    }
    // A broken pipe is how Windows says that the writer has finished.
    const DWORD code = GetLastError();
    // Size stays zero with success, which is how a File reports the end of its content.
    return {.code = code == ERROR_BROKEN_PIPE ? success : code};
}

class PlainFile final : public File {
public:
    explicit PlainFile(Handle handle) : handle_(std::move(handle)) {}

    std::uint64_t size() override {
        LARGE_INTEGER size{};
        return GetFileSizeEx(handle_.get(), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    }

    Transfer read(std::span<char> space) override {
        return read_with(ReadFile, handle_.get(), space);
    }

private:
    Handle handle_;
};

// Delivers what is typed as UTF-8.
class Console final : public File {
public:
    explicit Console(Handle handle) : handle_(std::move(handle)) {}

    Transfer read(std::span<char> space) override {
        if (!ended_) {
            if (const Code code = gather(); code != success) {
                return {.code = code};
            }
        }
        // Once everything is delivered, this copies nothing, and the resulting zero tells the
        // caller that the content has ended.
        const std::size_t size = text_.copy(space.data(), space.size(), delivered_);
        delivered_ += size;
        return {.size = size};
    }

private:
    // A read may stop inside a character, so nothing is decoded until the typing has ended.
    Code gather() {
        std::string typed;
        while (!ended_) {
            std::array<char, console_read_size> buffer{};
            // A successful read need not reset the last error, so an older code could otherwise be
            // mistaken for an abort below.
            SetLastError(success);
            // Since Windows 8, ReadFile gives no sign that the interrupt key aborted a read.
            const auto [size, code] = read_with(ReadConsoleA, handle_.get(), buffer);
            if (code != success) {
                return code;
            }
            // An aborted read is empty too, and no report may outrun the key's handler.
            ended_ = size == 0 ? GetLastError() != ERROR_OPERATION_ABORTED : buffer[0] == ctrl_z;
            if (!ended_) {
                typed.append(buffer.data(), size);
            }
        }
        const UINT code_page = GetConsoleCP();
        const std::wstring decomposed = to_utf16(typed, code_page, MB_COMPOSITE);
        // Some code pages, UTF-8 among them, reject MB_COMPOSITE, and the empty result then leads
        // to a second conversion without flags.
        text_ = to_utf8(decomposed.empty() ? to_utf16(typed, code_page, 0) : decomposed);
        return success;
    }

    Handle handle_;
    bool ended_ = false;
    std::string text_;
    // Never passes the size of text_, as string::copy would throw if it did.
    std::size_t delivered_ = 0;
};

class Directory final : public File {
public:
    // The code with which Windows itself refuses to read a directory's handle.
    Transfer read(std::span<char> /*space*/) override { return {.code = ERROR_INVALID_FUNCTION}; }
};

bool opens_as_directory(const std::string& path, const std::wstring& wide_path) {
    const bool bare_drive = path.size() == 2 && path[1] == ':';
    // "C:*" lists the current directory of drive C, while "C:\*" would list its root, so a bare
    // drive gets no backslash.
    const std::wstring pattern = wide_path + (bare_drive ? L"*" : L"\\*");
    WIN32_FIND_DATAW entry{};
    if (HANDLE found = FindFirstFileW(pattern.c_str(), &entry); found != INVALID_HANDLE_VALUE) {
        FindClose(found);
        return true;
    }
    // The root of an empty drive has no entry to find, not even a dot.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    // The last error still belongs to FindFirstFileW here, so it must be tested before the
    // attributes are fetched.
    return GetLastError() == ERROR_FILE_NOT_FOUND &&
           GetFileAttributesExW(wide_path.c_str(), GetFileExInfoStandard, &attributes) != FALSE &&
           (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        // This name resolves to os::exit, not to the C runtime's function, so static destructors
        // do not run while the main thread may still be working.
        exit(status_fatal);
    }
    // Other events, such as the closing of the console window, pass on to the next handler.
    return FALSE;
}

}  // namespace

const Code write_fault = ERROR_WRITE_FAULT;

bool reader_gone(Code code) {
    return code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED;
}

std::optional<std::string> message(Code code, Language language) {
    constexpr DWORD flags =
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_IGNORE_INSERTS;
    // Zero lets the system choose among the languages it has.
    const DWORD language_id =
        language == Language::english ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) : 0;
    std::array<wchar_t, max_text_units> text{};
    const DWORD size =
        FormatMessageW(flags, nullptr, code, language_id, text.data(), max_text_units, nullptr);
    // Text longer than the buffer also ends up here, as if there were none.
    if (size == 0) {
        return std::nullopt;
    }
    return to_utf8({text.data(), size});
}

void start() {
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX |
                 SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The C runtime's own list has been through the ANSI code page, which loses characters.
std::optional<std::vector<std::string>> arguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    // The entries and their strings share one allocation, so a single LocalFree releases them all.
    const ArgumentList entries(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!entries) {
        return std::nullopt;
    }
    std::vector<std::string> list;
    for (int i = 1; i < count; ++i) {
        list.push_back(to_utf8(entries.get()[i]));
    }
    return list;
}

void exit(int status) {
    ExitProcess(static_cast<UINT>(status));
}

std::uint64_t random() {
    std::uint64_t number = 0;
    return RtlGenRandom(&number, sizeof number) ? number : 0;
}

void* allocate(std::size_t size) {
    return std::malloc(size);
}

void* reallocate(void* block, std::size_t size) {
    return std::realloc(block, size);
}

void release(void* block) {
    std::free(block);
}

Opened open(const std::string& path) {
    const std::wstring wide_path = to_utf16(path, CP_UTF8, 0);
    // Sharing for writing lets a file be read while another process has it open for writing, such
    // as a growing log.
    HANDLE opened = CreateFileW(wide_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        // Saved first because the directory check makes calls that overwrite it.
        const Code code = GetLastError();
        if (opens_as_directory(path, wide_path)) {
            return {.file = std::make_unique<Directory>()};
        }
        return {.file = nullptr, .code = code};
    }
    if (is_console(opened)) {
        return {.file = std::make_unique<Console>(Handle(opened))};
    }
    return {.file = std::make_unique<PlainFile>(Handle(opened))};
}

Output standard(Standard which) {
    HANDLE handle = GetStdHandle(which == Standard::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    return {reinterpret_cast<std::intptr_t>(handle),
            is_console(handle) ? Device::utf16_console : Device::plain};
}

Transfer write(Output output, std::string_view bytes) {
    auto* const handle = reinterpret_cast<HANDLE>(output.handle);
    const auto size = static_cast<DWORD>(bytes.size());
    DWORD taken = 0;
    if (output.device == Device::utf16_console) {
        // The console counts UTF-16 units, not bytes: 10 bytes go out as 5 units, and 5 taken are
        // reported as 10 bytes. The bytes must therefore already be UTF-16.
        if (WriteConsoleW(handle, bytes.data(), size / sizeof(wchar_t), &taken, nullptr)) {
            return {.size = taken * sizeof(wchar_t)};
        }
    } else if (WriteFile(handle, bytes.data(), size, &taken, nullptr)) {
        return {.size = taken};
    }
    return {.code = GetLastError()};
}

}  // namespace os
