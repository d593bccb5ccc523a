#include "runtime/count_table.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include "os/os.h"
#include "runtime/vectors.h"

namespace {

constexpr std::size_t first_slot_count = 16384;
constexpr std::size_t batch_size = 32;

// The clock keeps the key fresh on a system that has no random numbers to give.
std::uint64_t fresh_seed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return os::random() ^ static_cast<std::uint64_t>(now);
}

}  // namespace

CountTable::CountTable() : hash_(fresh_seed()) {
    rebuild(first_slot_count);
}

// The first slot, from the hash's own onwards, that is empty or is accepted.
template <typename Accept>
CountTable::Slot& CountTable::probe(std::uint32_t hash, Accept accept) const {
    for (std::size_t index = hash;; ++index) {
        Slot& slot = slots_[index & (slots_.size() - 1)];
        if (slot.entry == nullptr || accept(slot)) {
            return slot;
        }
    }
}

// A large table is slow only for its cache misses, so the slots of a whole batch of lines are
// sent for before the first is needed.
void CountTable::add(Lines lines) {
    struct Hashed {
        std::string_view line;
        std::uint32_t hash;
    };
    std::array<Hashed, batch_size> batch{};
    while (!lines.done()) {
        std::size_t size = 0;
        for (; size < batch.size() && !lines.done(); ++size) {
            auto& [line, hash] = batch[size];
            line = lines.next();
            hash = hash_(line);
            __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
        }
        for (const auto& [line, hash] : std::span(batch).first(size)) {
            count(line, hash);
        }
    }
}

inline void CountTable::count(std::string_view line, std::uint32_t hash) {
    Slot& slot = probe(hash, [&](const Slot& other) {
        return other.hash == hash && same_bytes(other.entry->line(), line);
    });
    if (slot.entry != nullptr) {
        ++slot.entry->count;
        return;
    }
    slot = {entries_.add(line), hash};
    // Three quarters full keeps probes short, and the old and new slots together within 48 bytes
    // for each line.
    if (++distinct_ > slots_.size() / 4 * 3) {
        rebuild(2 * slots_.size());
    }
}

void CountTable::rebuild(std::size_t slot_count) {
    const Block old_memory = std::exchange(slot_memory_, Block(slot_count * sizeof(Slot)));
    const std::span<Slot> old_slots =
        std::exchange(slots_, {reinterpret_cast<Slot*>(slot_memory_.data()), slot_count});
    std::ranges::uninitialized_fill(slots_, Slot{});
    for (const Slot& slot : old_slots) {
        if (slot.entry != nullptr) {
            probe(slot.hash, [](const Slot& /*other*/) { return false; }) = slot;
        }
    }
}
