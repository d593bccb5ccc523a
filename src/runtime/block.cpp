#include "runtime/block.h"

#include "runtime/process.h"

void Block::resize(std::size_t size) {
    void* const resized = os::reallocate(data_, size);
    if (resized == nullptr) {
        out_of_memory();
    }
    data_ = static_cast<char*>(resized);
    size_ = size;
}
