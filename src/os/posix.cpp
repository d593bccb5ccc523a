#include "os/os.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace os {
namespace {

static_assert(not_found == ENOENT);

// From this size on, a block has a mapping of its own. None asks for huge pages: a virtual machine
// may have handed the free ones back to its host, and then they cost far more than they save.
constexpr std::size_t mapped_size = std::size_t{2} << 20;

// A file's block in the heap leaves a hole among the copied lines. So small files all get the same
// room, and each fills the hole that the last one left; any other file gets a mapping.
std::size_t room_for(std::size_t size) {
#ifdef __SANITIZE_ADDRESS__
    return size;  // The sanitizer has to know where a block really ends.
#else
    constexpr std::size_t small_size = std::size_t{64} << 10;
    return size <= small_size ? small_size : std::max(size, mapped_size);
#endif
}

Code last_error() {
    return static_cast<Code>(errno);
}

template <typename Call>
auto uninterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) {
        result = call();
    }
    return result;
}

Transfer to_transfer(ssize_t result) {
    if (result < 0) {
        return {.code = last_error()};
    }
    return {.size = static_cast<std::size_t>(result)};
}

class Descriptor final : public File {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() override { close(fd_); }

    std::uint64_t size() override {
        struct stat status {};
        return fstat(fd_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    }

    Transfer read(std::span<char> space) override {
        return to_transfer(uninterrupted([&] { return ::read(fd_, space.data(), space.size()); }));
    }

private:
    int fd_;
};

void on_key(int /*signal*/) {
    _exit(status_fatal);
}

}  // namespace

const Code write_fault = EIO;

bool reader_gone(Code code) {
    return code == EPIPE;
}

// The program never leaves the C locale, so the text is always English.
std::optional<std::string> message(Code code, Language /*language*/) {
    return std::strerror(static_cast<int>(code));
}

void start() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGINT, on_key);
    std::signal(SIGQUIT, on_key);
    // Left alone, this limit would rise, and large blocks would linger in the heap once released.
    mallopt(M_MMAP_THRESHOLD, mapped_size);
}

std::optional<std::vector<std::string>> arguments(int argc, char** argv) {
    std::vector<std::string> list;
    for (int i = 1; i < argc; ++i) {
        list.emplace_back(argv[i]);
    }
    return list;
}

void exit(int status) {
    _exit(status);
}

std::uint64_t random() {
    std::uint64_t number = 0;
    return getentropy(&number, sizeof number) == 0 ? number : 0;
}

void* allocate(std::size_t size) {
    return std::malloc(size);
}

void* reallocate(void* block, std::size_t size) {
    const bool is_new = block == nullptr;
    block = std::realloc(block, room_for(size));
    // A new block is about to be filled, so one call can spare it a fault on each page. Half of a
    // grown one may never be used.
    if (is_new && block != nullptr && size >= mapped_size) {
        const auto page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::size_t lead = reinterpret_cast<std::uintptr_t>(block) % page_size;
        madvise(static_cast<char*>(block) - lead, lead + size, MADV_POPULATE_WRITE);
    }
    return block;
}

void release(void* block) {
    std::free(block);
}

Opened open(const std::string& path) {
    const int fd = uninterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NOCTTY); });
    if (fd < 0) {
        return {.file = nullptr, .code = last_error()};
    }
    return {.file = std::make_unique<Descriptor>(fd)};
}

Output standard(Standard which) {
    const int fd = which == Standard::output ? STDOUT_FILENO : STDERR_FILENO;
    if (fcntl(fd, F_GETFD) < 0) {
        return {};
    }
    return {fd, isatty(fd) != 0 ? Device::utf8_console : Device::plain};
}

Transfer write(Output output, std::string_view bytes) {
    const int fd = static_cast<int>(output.handle);
    return to_transfer(uninterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); }));
}

}  // namespace os
