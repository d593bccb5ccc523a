#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <limits>
#include <string_view>

#include "runtime/vectors.h"

// Cuts a text at each line feed. There is one line more than there are line feeds, so the last
// may be empty.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    bool done() const { return start_ > text_.size(); }

    // The next line, as a view into the text. Only while not done.
    std::string_view next() {
        const std::size_t end = next_feed();
        const std::string_view line(text_.data() + start_, end - start_);
        start_ = end + 1;
        return line;
    }

private:
    // One bit for each byte of a window of the text. Searching by window, and not by line, spares
    // short lines a call and a mispredicted branch each.
    using Mask = std::size_t;
    static constexpr std::size_t window_size = std::numeric_limits<Mask>::digits;

    static Mask feeds_in(const char* window) {
        Mask feeds = 0;
        for (std::size_t i = 0; i < window_size; i += vector_size) {
            feeds |= Mask{matches(load_vector(window + i), _mm_set1_epi8('\n'))} << i;
        }
        return feeds;
    }

    // The last window is short, so it is searched in a copy, where a line feed ends the last line.
    static Mask feeds_in_last(std::string_view rest) {
        std::array<char, window_size> window{};
        window[rest.copy(window.data(), window.size())] = '\n';
        return feeds_in(window.data());
    }

    std::size_t next_feed() {
        while (feeds_ == 0) {
            const std::string_view rest(text_.data() + searched_, text_.size() - searched_);
            feeds_ = rest.size() >= window_size ? feeds_in(rest.data()) : feeds_in_last(rest);
            searched_ += window_size;
        }
        const auto offset = static_cast<std::size_t>(std::countr_zero(feeds_));
        feeds_ &= feeds_ - 1;
        return searched_ - window_size + offset;
    }

    std::string_view text_;
    std::size_t start_ = 0;     // Of the next line.
    std::size_t searched_ = 0;  // Where the current window ends.
    Mask feeds_ = 0;            // Those of its line feeds that have not ended a line yet.
};
