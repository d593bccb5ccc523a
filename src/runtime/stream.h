#pragma once

#include <initializer_list>
#include <string_view>

#include "os/os.h"
#include "runtime/block.h"

// A standard stream, unbuffered: a console is shown UTF-8 text, and all else gets bytes unchanged.
class Stream {
public:
    explicit Stream(os::Output output) : output_(output) {}

    // Joins the texts and writes them as one.
    void print(std::initializer_list<std::string_view> texts);

    // Writes all of the text, or up to a failure, and needs no memory to do so.
    void write(std::string_view text);

    // The first failure that lost text which somebody was there to read, or os::success.
    os::Code failure() const { return failure_; }

private:
    os::Output output_;
    os::Code failure_ = os::success;
    Block joined_;
};
