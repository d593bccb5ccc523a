// Usage: partner ROLE ARGUMENT...
// Plays the other Windows process in a test: it holds a file, feeds a pipe, types at a console, or
// starts a program in a way that cannot be asked for from outside Wine.

#include <windows.h>

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr UINT status_broken = 99;

void require(bool worked, const char* what) {
    if (!worked) {
        std::fprintf(stderr, "partner: %s failed with %lu\n", what, GetLastError());
        ExitProcess(status_broken);
    }
}

void send(HANDLE handle, std::string_view bytes) {
    DWORD size = 0;
    require(WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &size, nullptr) != 0,
            "WriteFile");
}

// Some of standard input; nothing at its end.
std::string receive() {
    std::array<char, 1000> buffer{};
    DWORD size = 0;
    // A failed read, as from a pipe whose writer is gone, leaves size at zero and so counts as the
    // end.
    ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(), buffer.size(), &size, nullptr);
    return {buffer.data(), size};
}

// Tells the test that the file or pipe is there, so it can start what depends on it.
void announce(HANDLE opened) {
    require(opened != INVALID_HANDLE_VALUE, "opening");
    send(GetStdHandle(STD_OUTPUT_HANDLE), "ready\n");
}

int hold(const wchar_t* path, DWORD sharing) {
    announce(CreateFileW(path, GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    // Keeps the file open until standard input delivers something or ends; the handle goes with
    // the process.
    receive();
    return 0;
}

HANDLE await_reader(const wchar_t* name) {
    HANDLE pipe = CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    // Announced before waiting: a reader can only open the pipe once it exists.
    announce(pipe);
    // Returns zero also when a reader came in before this call, though the pipe is then connected,
    // so zero alone is no failure.
    ConnectNamedPipe(pipe, nullptr);
    return pipe;
}

int feed(HANDLE pipe) {
    for (std::string bytes = receive(); !bytes.empty(); bytes = receive()) {
        send(pipe, bytes);
    }
    // Waits until the reader has taken everything, since bytes still in the pipe are lost when
    // this process ends.
    FlushFileBuffers(pipe);
    return 0;
}

// Types at the console of the pipe's reader. Ctrl-Z would not get there from a pseudo-terminal.
int type(HANDLE pipe, UINT code_page, std::wstring_view keys) {
    ULONG reader = 0;
    require(GetNamedPipeClientProcessId(pipe, &reader) != 0, "GetNamedPipeClientProcessId");
    // A process has one console at most, so its own goes before it can join the reader's.
    FreeConsole();
    require(AttachConsole(reader) != 0, "AttachConsole");
    require(SetConsoleCP(code_page) != 0, "SetConsoleCP");
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    for (const wchar_t key : keys) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = TRUE;
        record.Event.KeyEvent.wRepeatCount = 1;
        // Only the carriage return gets a key code; the others are told by their character alone.
        record.Event.KeyEvent.wVirtualKeyCode = key == L'\r' ? VK_RETURN : 0;
        record.Event.KeyEvent.uChar.UnicodeChar = key;
        DWORD written = 0;
        require(WriteConsoleInputW(input, &record, 1, &written) != 0, "WriteConsoleInputW");
    }
    return 0;
}

// The way Windows delivers a console event: on a new thread of the process.
void deliver(HANDLE process, DWORD_PTR event) {
    // The address is found in this process but used in the other, so kernelbase has to lie at the
    // same place in both.
    void* const routine =
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase"), "CtrlRoutine"));
    require(routine != nullptr, "GetProcAddress");
    require(
        CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(routine),
                           reinterpret_cast<void*>(event), 0, nullptr) != nullptr,
        "CreateRemoteThread");
}

int launch(std::wstring_view role, std::span<wchar_t*> arguments) {
    std::wstring command;
    for (const std::wstring argument : arguments) {
        command += L'"' + argument + L"\" ";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // hStdInput stays null, so the child does not get the input that receive() reads.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    if (role == L"no-output") {
        startup.hStdOutput = nullptr;
    } else if (role == L"no-error") {
        startup.hStdError = nullptr;
    } else if (role == L"surrogates") {
        // One more argument, with a low surrogate alone, a high one before a proper pair, and a
        // high one at the end.
        command += {0xDC00, L'a', 0xD800, 0xD83D, 0xDE00, 0xD800};
    }

    PROCESS_INFORMATION child{};
    require(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &child) != 0,
            "CreateProcessW");
    if (role == L"break" || role == L"close") {
        // The test chooses the moment of the event by writing to standard input.
        receive();
        deliver(child.hProcess, role == L"break" ? CTRL_BREAK_EVENT : CTRL_CLOSE_EVENT);
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    // Stands if the child's status cannot be had.
    DWORD status = status_broken;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    require(argc >= 3, "reading the arguments");
    const std::wstring_view role = argv[1];
    if (role == L"share" || role == L"lock") {
        return hold(argv[2], role == L"share" ? FILE_SHARE_READ : 0);
    }
    if (role == L"pipe") {
        return feed(await_reader(argv[2]));
    }
    if (role == L"type") {
        require(argc == 5, "reading the arguments");
        return type(await_reader(argv[2]), static_cast<UINT>(std::stoul(argv[3])), argv[4]);
    }
    // Roles not matched above start a program, whose name is argv[2]; an unknown role starts it
    // plainly.
    return launch(role, {argv + 2, argv + argc});
}
