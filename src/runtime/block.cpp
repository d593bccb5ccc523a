/*
 * Passes each new address through one null check, so a Block stores the result only if memory was
 * granted.
 */
#include "runtime/block.h"

#include "runtime/process.h"

namespace {

char* granted(void* block) {
    if (block == nullptr) {
        out_of_memory();
    }
    return static_cast<char*>(block);
}

}  // namespace

Block::Block(std::size_t size) : data_(granted(os::allocate(size))), size_(size) {}

void Block::resize(std::size_t size) {
    data_ = granted(os::reallocate(data_, size));
    size_ = size;
}
