// Unicode encodings and decimal numbers. Nothing here allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// The most bytes that one character takes, in UTF-8 and UTF-16 alike.
inline constexpr std::size_t max_character_size = 4;

// Removes a character from the front of UTF-8 text, or one ill-formed byte, which gives U+FFFD.
char32_t take_character(std::string_view& text);

// Each writes one character at `out` and returns where it ends.
char* put_utf8(char* out, char32_t character);
char* put_utf16(char* out, char32_t character);

// The digits of a number.
class Decimal {
public:
    explicit Decimal(std::uint64_t number);

    std::string_view text() const { return {digits_.data(), size_}; }

private:
    std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> digits_{};
    std::size_t size_;
};
