// The answers of the Windows layer that no run under Wine brings out. GoogleTest is not packaged
// for the cross-compilers, so this is a plain program.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "os/os.h"

int main() {
    int status = EXIT_SUCCESS;
    const auto expect = [&](bool holds, const char* what) {
        std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
        status = holds ? status : EXIT_FAILURE;
    };

    SetErrorMode(SEM_NOALIGNMENTFAULTEXCEPT);
    os::start();
    expect(GetErrorMode() == (SEM_NOALIGNMENTFAULTEXCEPT | SEM_FAILCRITICALERRORS |
                              SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX),
           "the error mode is added to the inherited one");

    SetStdHandle(STD_ERROR_HANDLE, INVALID_HANDLE_VALUE);
    expect(os::standard(os::Standard::error).device == os::Device::absent,
           "an invalid handle is an absent stream");

    expect(os::reader_gone(109) && os::reader_gone(232) && os::reader_gone(233) &&
               !os::reader_gone(ERROR_DISK_FULL),
           "three codes mean that the reader has gone");

    for (const os::Language language : {os::Language::english, os::Language::any}) {
        expect(!os::message(0x2FFFFFFF, language), "an unknown code has no text");
    }

    const os::Opened self = os::open("win32_test.exe");
    expect(self.file && self.file->size() == std::filesystem::file_size("win32_test.exe"),
           "a file tells its size");

    const std::uint64_t number = os::random();
    expect(os::random() != number, "random numbers differ");
    return status;
}
