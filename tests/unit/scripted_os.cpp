#include "scripted_os.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

Script script;

namespace {

bool may_allocate() {
    if (script.allocations_left == 0U) {
        return false;
    }
    if (script.allocations_left) {
        --*script.allocations_left;
    }
    return true;
}

class OpenFile final : public os::File {
public:
    explicit OpenFile(ScriptedFile file) : file_(std::move(file)) { ++script.open_files; }
    ~OpenFile() override { --script.open_files; }

    std::uint64_t size() override { return file_.size; }

    os::Transfer read(std::span<char> space) override {
        script.read_sizes.push_back(space.size());
        if (file_.endless) {
            return {.size = space.size()};
        }
        if (file_.deliveries.empty()) {
            return {.code = file_.ending};
        }
        std::string& delivery = file_.deliveries.front();
        const std::size_t size = delivery.copy(space.data(), space.size());
        if (delivery.erase(0, size).empty()) {
            file_.deliveries.pop_front();
        }
        return {.size = size};
    }

private:
    ScriptedFile file_;
};

ScriptedOutput& scripted(os::Standard which) {
    return which == os::Standard::output ? script.output : script.errors;
}

}  // namespace

void* operator new(std::size_t size) {
    if (!may_allocate()) {
        std::get_new_handler()();
    }
    return std::malloc(size);
}

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return std::malloc(size);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}

namespace os {

const Code write_fault = 29;

bool reader_gone(Code code) {
    return code == Script::broken_pipe;
}

std::optional<std::string> message(Code code, Language language) {
    const auto found = script.messages.find({code, language});
    return found == script.messages.end() ? std::nullopt : std::optional(found->second);
}

void start() {}

std::optional<std::vector<std::string>> arguments(int /*argc*/, char** /*argv*/) {
    return may_allocate() ? std::optional(script.arguments) : std::nullopt;
}

void exit(int status) {
    std::_Exit(status);
}

std::uint64_t random() {
    ++script.random_numbers;
    return 0;
}

void* allocate(std::size_t size) {
    return reallocate(nullptr, size);
}

void* reallocate(void* block, std::size_t size) {
    return may_allocate() ? std::realloc(block, size) : nullptr;
}

void release(void* block) {
    std::free(block);
}

Opened open(const std::string& path) {
    script.opened.push_back(path);
    const auto found = script.files.find(path);
    if (found == script.files.end()) {
        return {.file = nullptr, .code = not_found};
    }
    return {.file = std::make_unique<OpenFile>(found->second)};
}

Output standard(Standard which) {
    return {static_cast<std::intptr_t>(which), scripted(which).device};
}

Transfer write(Output output, std::string_view bytes) {
    const auto which = static_cast<Standard>(output.handle);
    Transfer answer{.size = bytes.size()};
    if (script.allocations_left) {
        if (which == Standard::error) {
            std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        }
        return answer;
    }
    ScriptedOutput& stream = scripted(which);
    if (!stream.answers.empty()) {
        answer = stream.answers.front();
        answer.size = std::min(answer.size, bytes.size());
        stream.answers.pop_front();
    }
    stream.taken.emplace_back(bytes.substr(0, answer.size));
    return answer;
}

}  // namespace os
