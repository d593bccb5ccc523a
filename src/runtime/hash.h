// A keyed hash under which no input is worse than another, made of 32-bit multiplications and SSE2.
//
// Why it is sound. Take two different lines, chosen without knowing the key. Each stage has a part
// of the key to itself, and keeps them apart for all but a vanishing share of its values:
//
//  1. A line is cut into segments, and each is summed with NH (Black, Halevi, Krawczyk, Krovetz and
//     Rogaway, 1999). Different segments of one size have equal sums with probability 2^-32.
//  2. The line's size and the sums of all segments but the last are the coefficients of a
//     polynomial, evaluated modulo a prime at a random point. Different polynomials agree at no
//     more points than their degree, out of 2^31. So trailing zeros and the order of segments tell.
//  3. That value, times a random number, is added to the last sum. If the values differ, the totals
//     are equal with probability 2^-32.
//  4. Multiply-shift (Dietzfelbinger and others, 1997) cuts the total to 32 bits, and merges two
//     totals with probability 2^-31.
//
// Rare collisions are not enough for linear probing, which also suffers when hashes lie close
// together. So the last stage is simple tabulation, which gives it expected constant time for any
// set of values (Patrascu and Thorup, 2011).
//
// The key is drawn from a seed that is new for each run, and nothing that is printed depends on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/vectors.h"

class Hash {
public:
    explicit Hash(std::uint64_t seed);

    // Reads no byte outside the line.
    std::uint32_t operator()(std::string_view line) const {
        std::uint64_t head = line.size();
        for (; line.size() > segment_size; line.remove_prefix(segment_size)) {
            head = extend(head, line.substr(0, segment_size));
        }
        const std::uint64_t total = head * head_factor_ + sum(line);
        return tabulate(static_cast<std::uint32_t>(total * odd_factor_ >> 32));
    }

private:
    static constexpr std::size_t segment_size = 4096;

    // Adds the key to four words and multiplies them in pairs.
    __m128i products(__m128i words, std::size_t offset) const {
        const __m128i keyed = _mm_add_epi32(words, load_vector(segment_key_.data() + offset));
        return _mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32));
    }

    std::uint64_t sum(std::string_view segment) const {
        __m128i sums = _mm_setzero_si128();
        if (segment.size() <= vector_size) {
            sums = products(load_short(segment), 0);
        } else {
            const std::size_t last = segment.size() - vector_size;
            std::size_t offset = 0;
            for (; offset < last; offset += vector_size) {
                sums = _mm_add_epi64(sums, products(load_vector(segment.data() + offset), offset));
            }
            sums = _mm_add_epi64(sums, products(load_vector(segment.data() + last), offset));
        }
        std::array<std::uint64_t, 2> halves{};
        std::memcpy(halves.data(), &sums, sizeof sums);
        return halves[0] + halves[1];
    }

    // The polynomial's value once the halves of the segment's sum are its next two coefficients.
    std::uint64_t extend(std::uint64_t value, std::string_view segment) const;

    std::uint32_t tabulate(std::uint32_t value) const {
        return tables_[0][value & 0xFF] ^ tables_[1][value >> 8 & 0xFF] ^
               tables_[2][value >> 16 & 0xFF] ^ tables_[3][value >> 24];
    }

    alignas(vector_size) std::array<char, segment_size> segment_key_{};
    std::uint64_t point_;
    std::uint64_t head_factor_;
    std::uint64_t odd_factor_;
    std::array<std::array<std::uint32_t, 256>, 4> tables_{};
};
