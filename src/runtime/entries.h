#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/block.h"

// A distinct line and its count. The line's bytes follow it directly, so one fetch brings both.
#pragma pack(push, 4)
struct Entry {
    std::uint64_t count;
    std::uint32_t size;

    std::string_view line() const { return {reinterpret_cast<const char*>(this + 1), size}; }
};
#pragma pack(pop)

// Keeps entries packed end to end in chunks, where they never move.
class Entries {
    struct Chunk {
        Block block;
        std::size_t used = 0;
    };

public:
    struct Counted {
        std::string_view line;
        std::uint64_t count;
    };

    class Iterator {
    public:
        explicit Iterator(const Chunk* chunk) : chunk_(chunk) {}

        Counted operator*() const { return {entry().line(), entry().count}; }
        bool operator==(const Iterator&) const = default;

        Iterator& operator++() {
            offset_ += footprint(entry().size);
            if (offset_ == chunk_->used) {
                *this = Iterator(chunk_ + 1);
            }
            return *this;
        }

    private:
        const Entry& entry() const {
            return *reinterpret_cast<const Entry*>(chunk_->block.data() + offset_);
        }

        const Chunk* chunk_;
        std::size_t offset_ = 0;
    };

    // Copies a line of less than 2 GiB into a new entry, whose count is one.
    Entry* add(std::string_view line);

    Iterator begin() const { return Iterator(chunks_.data()); }
    Iterator end() const { return Iterator(chunks_.data() + chunks_.size()); }

private:
    static std::size_t footprint(std::size_t line_size) {
        return (sizeof(Entry) + line_size + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    }

    Chunk& chunk_with_room(std::size_t size);

    std::vector<Chunk> chunks_;  // None is empty.
    std::size_t open_ = 0;       // The one that is being filled.
};
