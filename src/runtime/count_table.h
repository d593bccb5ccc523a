#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/block.h"
#include "runtime/entries.h"
#include "runtime/hash.h"
#include "runtime/lines.h"

// How often each distinct line has occurred. It keeps its own copy of each.
class CountTable {
public:
    CountTable();

    // Raises the count of each line by one, in expected constant time whatever the lines are.
    void add(Lines lines);

    // Yields each distinct line once, as {line, count}, in no promised order.
    Entries::Iterator begin() const { return entries_.begin(); }
    Entries::Iterator end() const { return entries_.end(); }

private:
    // With the hash at hand, neither probing nor growing has to visit the entries of other lines.
#pragma pack(push, 4)
    struct Slot {
        Entry* entry;
        std::uint32_t hash;
    };
#pragma pack(pop)

    template <typename Accept>
    Slot& probe(std::uint32_t hash, Accept accept) const;
    void count(std::string_view line, std::uint32_t hash);
    void rebuild(std::size_t slot_count);

    Hash hash_;
    Entries entries_;
    Block slot_memory_;
    std::span<Slot> slots_;  // A power of two of them.
    std::size_t distinct_ = 0;
};
