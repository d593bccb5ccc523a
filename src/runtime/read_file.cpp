#include "runtime/read_file.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "os/os.h"
#include "runtime/describe.h"

namespace {

// The least room that a read is given. The first block has this much to spare, so that the read
// which finds the end does not make it grow.
constexpr std::size_t min_read = 512;
// From this size on, a file has to prove itself by delivering the bytes.
constexpr std::uint64_t untrusted_size = 1'000'000'000;
constexpr std::uint64_t max_block = std::numeric_limits<std::int32_t>::max();

ReadResult failed(std::string message) {
    return {.data = {}, .err = ReadError{std::move(message)}};
}

ReadResult failed(const std::string& operation, const std::string& path, os::Code code) {
    return failed(operation + " " + path + ": " + describe(code));
}

}  // namespace

ReadResult read_file(const std::string& path) {
    if (path.empty()) {
        return failed("open", path, os::not_found);
    }
    const os::Opened opened = os::open(path);
    if (!opened.file) {
        return failed("open", path, opened.code);
    }

    const std::uint64_t expected = opened.file->size();
    Block block;
    block.resize(static_cast<std::size_t>(expected < untrusted_size ? expected : 0) + min_read);
    std::size_t filled = 0;
    while (true) {
        if (block.size() - filled < min_read) {
            const std::uint64_t larger = std::uint64_t{2} * block.size() + min_read;
            if (larger > max_block) {
                return failed("file too large to read");
            }
            block.resize(static_cast<std::size_t>(larger));
        }
        const auto [size, code] = opened.file->read({block.data() + filled, block.size() - filled});
        if (code != os::success) {
            return failed("read", path, code);
        }
        if (size == 0) {
            return {.data = {std::move(block), filled}, .err = std::nullopt};
        }
        filled += size;
    }
}
