// Texts here are in blocks of exactly their size, so the sanitizer sees a load that strays.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/count_table.h"
#include "runtime/hash.h"
#include "runtime/lines.h"
#include "runtime/vectors.h"

namespace {

std::string_view view(const std::vector<char>& bytes) {
    return {bytes.data(), bytes.size()};
}

TEST(Lines, CutsAtLineFeedsWhereverTheyFall) {
    std::mt19937 random(1);
    // Up to 300 bytes takes in several windows, and texts that end exactly with one, where the
    // last window holds only the added line feed.
    for (std::size_t size = 0; size <= 300; ++size) {
        for (const unsigned one_in : {1U, 3U, 50U, 1000U}) {
            std::vector<char> text(size);
            std::vector<std::string> expected(1);
            for (char& byte : text) {
                byte = random() % one_in == 0 ? '\n' : static_cast<char>(random());
                // Asks the byte and not the draw, because the second random value can be a line
                // feed too.
                if (byte == '\n') {
                    expected.emplace_back();
                } else {
                    expected.back() += byte;
                }
            }
            std::vector<std::string> found;
            for (Lines lines(view(text)); !lines.done();) {
                found.emplace_back(lines.next());
            }
            ASSERT_EQ(found, expected);
        }
    }
}

TEST(SameBytes, SeesADifferenceAnywhere) {
    // Up to 16 bytes go through load_short; beyond that, sizes such as 33 make the last load
    // overlap the one before.
    for (std::size_t size = 0; size <= 70; ++size) {
        const std::vector<char> line(size);
        std::vector<char> other(size);
        EXPECT_TRUE(same_bytes(view(line), view(other)));
        for (char& byte : other) {
            byte = 1;
            EXPECT_FALSE(same_bytes(view(line), view(other))) << size;
            byte = 0;
        }
        // Zero like the rest, so for short lines the vectors would match and only the sizes
        // differ.
        other.push_back(0);
        EXPECT_FALSE(same_bytes(view(line), view(other))) << size;
    }
}

TEST(Hash, DependsOnEveryByteOnTheSizeAndOnTheKey) {
    const Hash hash(1);
    const Hash other_hash(2);
    std::set<std::uint32_t> hashes_of_zeros;
    // The second and third ranges cross 4096 and 8192 bytes. One set serves all three, so no two
    // sizes may share a hash.
    for (const std::size_t first_size : {0U, 4070U, 8170U}) {
        for (std::size_t size = first_size; size < first_size + 50; ++size) {
            std::vector<char> line(size);
            const std::uint32_t of_zeros = hash(view(line));
            EXPECT_TRUE(hashes_of_zeros.insert(of_zeros).second) << size;
            EXPECT_NE(other_hash(view(line)), of_zeros) << size;
            for (std::size_t i = 0; i < size; ++i) {
                // Changes a single bit of the line.
                line[i] = '\x80';
                ASSERT_NE(hash(view(line)), of_zeros) << "byte " << i << " of " << size;
                line[i] = 0;
            }
        }
    }
}

TEST(Hash, DependsOnTheOrderOfBlocks) {
    const Hash hash(1);
    for (const std::size_t block_size : {4U, 8U, 16U, 64U, 4096U}) {
        std::set<std::uint32_t> hashes;
        std::string order = "abcde";
        do {
            std::string line;
            for (const char letter : order) {
                line.append(block_size, letter);
            }
            // All 120 orders of the five blocks must hash differently.
            ASSERT_TRUE(hashes.insert(hash(line)).second) << order << " in " << block_size;
        } while (std::ranges::next_permutation(order).found);
    }
}

// A million lines hold about a hundred pairs with equal hashes.
TEST(CountTable, KeepsLinesApartThroughGrowthAndCollisions) {
    constexpr std::size_t distinct = 1'000'000;
    std::mt19937_64 random(1);
    std::string text;
    for (std::size_t i = 0; i < distinct; ++i) {
        // The top bit is set, so each number has 19 or 20 digits and no line fits in one vector.
        text += std::to_string(random() | std::uint64_t{1} << 63) + "\n";
    }
    // Otherwise Lines would give an empty last line, and seen would be one too many.
    text.pop_back();
    CountTable counts;
    for (int pass = 0; pass < 2; ++pass) {
        // The copy of the text is gone after this statement, so the lines read back below have to
        // be the table's own.
        counts.add(Lines(view({text.begin(), text.end()})));
    }
    std::size_t seen = 0;
    for (const auto [line, count] : counts) {
        ASSERT_EQ(count, 2U) << line;
        ++seen;
    }
    EXPECT_EQ(seen, distinct);
}

}  // namespace
