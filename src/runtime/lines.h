#pragma once

#include <cstddef>
#include <string_view>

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
    // Where the next line feed is; the end of the text stands in for the last.
    std::size_t next_feed() const {
        const std::size_t feed = text_.find('\n', start_);
        return feed == std::string_view::npos ? text_.size() : feed;
    }

    std::string_view text_;
    std::size_t start_ = 0;
};
