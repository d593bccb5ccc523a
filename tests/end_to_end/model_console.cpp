// Linked into a copy of the program, ahead of kernel32. It answers console reads as Windows has
// since version 8, which Wine does not. What is typed comes from the environment variable KEYS.

#include <windows.h>

#include <cstdlib>
#include <string_view>

namespace {

constexpr char interrupt_key = '\x03';
constexpr char end_key = '\x1a';

std::string_view keys = std::getenv("KEYS");
PHANDLER_ROUTINE handler = nullptr;
bool interrupted = false;

BOOL WINAPI set_handler(PHANDLER_ROUTINE routine, BOOL /*add*/) {
    handler = routine;
    return TRUE;
}

BOOL WINAPI read_console(HANDLE /*console*/, void* space, DWORD room, DWORD* size,
                         void* /*control*/) {
    // The handler runs as late as it ever could: only once the program waits for more keys.
    if (interrupted) {
        handler(CTRL_C_EVENT);
    }
    if (keys.starts_with(interrupt_key)) {
        interrupted = true;
        *size = 0;
        SetLastError(ERROR_OPERATION_ABORTED);
        return TRUE;
    }
    if (keys.empty()) {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    // Keys that no line feed follows give an empty read.
    const std::string_view line = keys.substr(0, keys.find('\n') + 1);
    *size = static_cast<DWORD>(line.copy(static_cast<char*>(space), room));
    keys.remove_prefix(*size);
    return TRUE;
}

// On a console, both keys give an empty read and leave the last error alone.
BOOL WINAPI read_file(HANDLE handle, void* space, DWORD room, DWORD* size, OVERLAPPED* overlapped) {
    if (DWORD mode = 0; GetConsoleMode(handle, &mode) == FALSE) {
        void* const real =
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "ReadFile"));
        return reinterpret_cast<decltype(&ReadFile)>(real)(handle, space, room, size, overlapped);
    }
    const DWORD last_error = GetLastError();
    if (read_console(handle, space, room, size, nullptr) == FALSE) {
        return FALSE;
    }
    if (*size > 0 && *static_cast<char*>(space) == end_key) {
        *size = 0;
    }
    SetLastError(last_error);
    return TRUE;
}

}  // namespace

// The pointer through which a program calls an imported function.
#ifdef _WIN64
#define IMPORT(name, argument_bytes) asm("__imp_" #name)
#else
#define IMPORT(name, argument_bytes) asm("__imp__" #name "@" #argument_bytes)
#endif

decltype(&SetConsoleCtrlHandler) set_handler_import IMPORT(SetConsoleCtrlHandler, 8) = set_handler;
decltype(&ReadConsoleA) read_console_import IMPORT(ReadConsoleA, 20) = read_console;
decltype(&ReadFile) read_file_import IMPORT(ReadFile, 20) = read_file;
