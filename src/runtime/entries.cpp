#include "runtime/entries.h"

#include <algorithm>
#include <new>

namespace {

// Chunks double, so a small input takes little memory, up to a size that still fits into the gaps
// of a 32-bit address space.
constexpr std::size_t min_chunk = std::size_t{64} << 10;
constexpr std::size_t max_chunk = std::size_t{16} << 20;

// The most of a chunk that may be left unused. A larger entry that does not fit gets a chunk of
// exactly its size, and the open one stays open. So no chunk is small enough to split the hole that
// a small file's block leaves in the heap.
constexpr std::size_t max_waste = min_chunk;

}  // namespace

Entry* Entries::add(std::string_view line) {
    const std::size_t size = footprint(line.size());
    Chunk& chunk = chunk_with_room(size);
    char* const place = chunk.block.data() + chunk.used;
    chunk.used += size;
    std::ranges::copy(line, place + sizeof(Entry));
    return new (place) Entry{.count = 1, .size = static_cast<std::uint32_t>(line.size())};
}

Entries::Chunk& Entries::chunk_with_room(std::size_t size) {
    std::size_t open_size = 0;
    if (!chunks_.empty()) {
        Chunk& open = chunks_[open_];
        open_size = open.block.size();
        if (size <= open_size - open.used) {
            return open;
        }
    }
    if (size <= max_waste) {
        open_ = chunks_.size();
        size = std::clamp(2 * std::min(open_size, max_chunk), min_chunk, max_chunk);
    }
    chunks_.push_back({.block = Block(size)});
    return chunks_.back();
}
