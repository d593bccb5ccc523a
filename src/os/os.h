// Everything the program asks of the operating system. The build picks one implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Failures

// A Windows error code or an errno value.
using Code = std::uint32_t;

inline constexpr Code success = 0;
// No such file: Windows and POSIX happen to agree on the number.
inline constexpr Code not_found = 2;
// A device did not take what was written to it.
extern const Code write_fault;

// Whether a write failed only because nobody reads the pipe any more.
bool reader_gone(Code code);

enum class Language { english, any };

// The system's text for a code, in UTF-8 and untrimmed, if it has one in that language.
std::optional<std::string> message(Code code, Language language);

// The process

// The exit status after the interrupt or break key, and after a fatal failure.
inline constexpr int status_fatal = 2;

// Makes failures come back as codes, and the interrupt and break keys end the process.
void start();

// The arguments after the program's name, or nothing if the system lacks the memory for them.
std::optional<std::vector<std::string>> arguments(int argc, char** argv);

// Ends the process at once.
[[noreturn]] void exit(int status);

// A number that nobody outside the process can predict, or zero if the system has none to give.
std::uint64_t random();

// Memory

// Makes a block that will keep its size; gives null if memory is short.
void* allocate(std::size_t size);

// Makes a block that may grow (from null) or resizes it, keeping its bytes; gives null likewise.
void* reallocate(void* block, std::size_t size);

// Gives back a block of either kind; null is allowed.
void release(void* block);

// Input and output

// How many bytes one read or write moved, or why it failed.
struct Transfer {
    std::size_t size = 0;
    Code code = success;
};

// Something open for reading, which its destructor closes.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File() = default;

    // How many bytes to expect, or zero if that is unknown.
    virtual std::uint64_t size() { return 0; }

    // Fills some of the space, and none of it only at the end of the content.
    virtual Transfer read(std::span<char> space) = 0;
};

struct Opened {
    std::unique_ptr<File> file;
    Code code = success;
};

// Opens a path for reading; a directory opens too, and fails at its first read.
Opened open(const std::string& path);

enum class Standard { output, error };

// What is behind a standard stream, and so what its bytes must be.
enum class Device { absent, plain, utf8_console, utf16_console };

struct Output {
    std::intptr_t handle = 0;
    Device device = Device::absent;
};

// The stream that the process was started with.
Output standard(Standard which);

// Makes one write, which may take only some of the bytes.
Transfer write(Output output, std::string_view bytes);

}  // namespace os
