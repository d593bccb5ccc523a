/*
 * Converts between bytes and code points one character at a time, and turns numbers into digits.
 * take_character decodes UTF-8 strictly and moves the caller's view past what it used, so repeated
 * calls walk a text to its end. put_utf8 and put_utf16 encode one character at a place the caller
 * provides and return its end, so calls chain into one buffer.
 */
#include "runtime/text.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr char32_t last_character = 0x10FFFF;
constexpr char32_t first_supplementary = 0x10000;
constexpr char32_t first_high_surrogate = 0xD800;
constexpr char32_t first_low_surrogate = 0xDC00;
constexpr char32_t last_surrogate = 0xDFFF;
constexpr unsigned surrogate_bits = 10;

// Every byte of a UTF-8 sequence after the first is 10xxxxxx.
constexpr unsigned continuation_tag = 0x80;
constexpr unsigned continuation_bits = 6;

constexpr char32_t low_bits(char32_t value, std::size_t count) {
    return value & ((1U << count) - 1);
}

constexpr std::size_t utf8_size(char32_t character) {
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < first_supplementary ? 3 : 4;
}

std::size_t leading_ones(char byte) {
    return static_cast<std::size_t>(std::countl_one(static_cast<unsigned char>(byte)));
}

char* put_unit(char* out, char32_t value) {
    const auto unit = static_cast<char16_t>(value);
    std::memcpy(out, &unit, sizeof unit);
    return out + sizeof unit;
}

}  // namespace

char32_t take_character(std::string_view& text) {
    // The text must not be empty.
    const char lead = text.front();
    text.remove_prefix(1);
    const std::size_t size = leading_ones(lead);
    if (size == 0) {
        return static_cast<char32_t>(lead);
    }
    // A stray continuation byte, a lead with five or more ones, or a sequence cut off by the end.
    // Only the lead is gone by now, so the bytes after it are read afresh.
    if (size == 1 || size > max_character_size || size - 1 > text.size()) {
        return replacement;
    }
    // The lead of a three-byte sequence, such as 0xE2, holds 7 - 3 = 4 bits of the value.
    char32_t character = low_bits(static_cast<unsigned char>(lead), 7 - size);
    for (const char byte : text.substr(0, size - 1)) {
        if (leading_ones(byte) != 1) {
            return replacement;
        }
        character = character << continuation_bits |
                    low_bits(static_cast<unsigned char>(byte), continuation_bits);
    }
    // C0 80 decodes to 0, which needs one byte and not two.
    const bool overlong = utf8_size(character) < size;
    const bool surrogate = character >= first_high_surrogate && character <= last_surrogate;
    if (overlong || surrogate || character > last_character) {
        return replacement;
    }
    text.remove_prefix(size - 1);
    return character;
}

char* put_utf8(char* out, char32_t character) {
    constexpr std::array<unsigned, max_character_size> lead_tags{0x00, 0xC0, 0xE0, 0xF0};
    const std::size_t size = utf8_size(character);
    // From the last byte back, so that what remains of the character fits beside the lead's tag.
    for (std::size_t i = size - 1; i > 0; --i) {
        out[i] = static_cast<char>(continuation_tag | low_bits(character, continuation_bits));
        character >>= continuation_bits;
    }
    out[0] = static_cast<char>(lead_tags[size - 1] | character);
    return out + size;
}

char* put_utf16(char* out, char32_t character) {
    if (character < first_supplementary) {
        return put_unit(out, character);
    }
    // U+1F600 gives 0xF600, whose upper bits 0x3D make 0xD83D and lower bits 0x200 make 0xDE00.
    const char32_t offset = character - first_supplementary;
    out = put_unit(out, first_high_surrogate + (offset >> surrogate_bits));
    return put_unit(out, first_low_surrogate + low_bits(offset, surrogate_bits));
}

Decimal::Decimal(std::uint64_t number) {
    char* const first = digits_.data();
    const char* const end = std::to_chars(first, first + digits_.size(), number).ptr;
    size_ = static_cast<std::size_t>(end - first);
}
