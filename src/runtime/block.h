#pragma once

#include <cstddef>
#include <utility>

#include "os/os.h"

// Owns uninitialised bytes. If they cannot be had, the run ends with "out of memory".
class Block {
public:
    // An empty block, which may grow.
    Block() = default;
    // A block that will keep its size.
    explicit Block(std::size_t size);

    Block(Block&& other) noexcept { *this = std::move(other); }
    Block& operator=(Block&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~Block() { os::release(data_); }

    // Keeps the bytes so far, perhaps at another address. The size must not be zero.
    void resize(std::size_t size);

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};
