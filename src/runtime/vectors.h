// Bytes taken sixteen at a time with SSE2, and never from beyond their end.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <string_view>

inline constexpr std::size_t vector_size = sizeof(__m128i);

inline __m128i load_vector(const char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Up to sixteen bytes. The loads overlap, which is harmless for hashing and comparing: every byte
// is in the vector, at a place that depends on the size alone.
inline __m128i load_short(std::string_view bytes) {
    const auto word = [&](std::size_t offset) {
        int value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    };
    const std::size_t size = bytes.size();
    if (size >= 4) {
        const std::size_t inward = size / 8 * 4;
        return _mm_set_epi32(word(0), word(inward), word(size - 4 - inward), word(size - 4));
    }
    if (size > 0) {
        return _mm_set_epi32(0, bytes.front(), bytes[size / 2], bytes.back());
    }
    return _mm_setzero_si128();
}

// One bit for each place where the vectors hold the same byte.
inline unsigned matches(__m128i a, __m128i b) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
}

// The same as ==, which would call a memcmp that some C runtimes do byte by byte.
inline bool same_bytes(std::string_view a, std::string_view b) {
    constexpr unsigned all = (1U << vector_size) - 1;
    if (a.size() != b.size()) {
        return false;
    }
    if (a.size() <= vector_size) {
        return matches(load_short(a), load_short(b)) == all;
    }
    const auto same_at = [&](std::size_t offset) {
        return matches(load_vector(a.data() + offset), load_vector(b.data() + offset)) == all;
    };
    const std::size_t last = a.size() - vector_size;
    for (std::size_t offset = 0; offset < last; offset += vector_size) {
        if (!same_at(offset)) {
            return false;
        }
    }
    return same_at(last);
}
