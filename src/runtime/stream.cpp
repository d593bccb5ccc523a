#include "runtime/stream.h"

#include <array>

#include "runtime/text.h"

namespace {

// Older consoles refuse a larger write outright.
constexpr std::size_t console_piece_characters = 16000;

os::Code write_all(os::Output output, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto [size, code] = os::write(output, bytes);
        if (code != os::success) {
            return code;
        }
        if (size == 0) {
            return os::write_fault;  // Handing the bytes again might never end.
        }
        bytes.remove_prefix(size);
    }
    return os::success;
}

os::Code write_console(os::Output console, std::string_view text) {
    // Static, so that it is there when even the stack can no longer grow.
    alignas(char16_t) static std::array<char, console_piece_characters * max_character_size> piece;
    const auto put = console.device == os::Device::utf16_console ? put_utf16 : put_utf8;

    os::Code code = os::success;
    while (!text.empty() && code == os::success) {
        char* end = piece.data();
        for (std::size_t i = 0; i < console_piece_characters && !text.empty(); ++i) {
            end = put(end, take_character(text));
        }
        code = write_all(console, {piece.data(), end});
    }
    return code;
}

}  // namespace

void Stream::print(std::initializer_list<std::string_view> texts) {
    std::size_t size = 0;
    for (const std::string_view text : texts) {
        size += text.size();
    }
    if (size > joined_.size()) {
        joined_ = Block();  // Released first, so that a huge line needs its room only once.
        joined_ = Block(size);
    }
    char* end = joined_.data();
    for (const std::string_view text : texts) {
        end += text.copy(end, text.size());
    }
    write({joined_.data(), size});
}

void Stream::write(std::string_view text) {
    if (output_.device == os::Device::absent) {
        return;
    }
    const os::Code code = output_.device == os::Device::plain ? write_all(output_, text)
                                                              : write_console(output_, text);
    if (failure_ == os::success && !os::reader_gone(code)) {
        failure_ = code;
    }
}
