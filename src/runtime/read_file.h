#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/block.h"

// The bytes of a file, at the start of a block.
struct Content {
    Block block;
    std::size_t size = 0;

    std::string_view text() const { return {block.data(), size}; }
};

struct ReadError {
    std::string message;
};

struct ReadResult {
    Content data;
    std::optional<ReadError> err;
};

// Gives all of a file, or an error and none of it.
ReadResult read_file(const std::string& path);
