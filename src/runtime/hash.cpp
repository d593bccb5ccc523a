#include "runtime/hash.h"

#include <random>

namespace {

// The first prime above any half of a sum. With a point below 2^31, no step overflows 64 bits.
constexpr std::uint64_t prime = (std::uint64_t{1} << 32) + 15;
constexpr std::uint64_t point_limit = std::uint64_t{1} << 31;

}  // namespace

Hash::Hash(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    for (char& byte : segment_key_) {
        byte = static_cast<char>(random());
    }
    point_ = random() % point_limit;
    head_factor_ = random();
    odd_factor_ = random() | 1;
    for (auto& table : tables_) {
        for (std::uint32_t& value : table) {
            value = static_cast<std::uint32_t>(random());
        }
    }
}

std::uint64_t Hash::extend(std::uint64_t value, std::string_view segment) const {
    const std::uint64_t segment_sum = sum(segment);
    value = (value * point_ + (segment_sum >> 32)) % prime;
    return (value * point_ + static_cast<std::uint32_t>(segment_sum)) % prime;
}
