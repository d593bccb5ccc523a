// An operating system that does what a test tells it to, and notes what it was asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/os.h"

struct ScriptedFile {
    std::uint64_t size = 0;
    // No read delivers more than one of these.
    std::deque<std::string> deliveries{};
    // What the read after the last delivery answers.
    os::Code ending = os::success;
    // Claims to fill all the space of every read.
    bool endless = false;
};

struct ScriptedOutput {
    os::Device device = os::Device::plain;
    // How the first writes go; later ones take everything.
    std::deque<os::Transfer> answers;
    // The bytes that each write took.
    std::vector<std::string> taken;
};

struct Script {
    static constexpr os::Code broken_pipe = 109;

    std::vector<std::string> arguments;
    std::map<std::string, ScriptedFile> files;
    std::map<std::pair<os::Code, os::Language>, std::string> messages;
    ScriptedOutput output;
    ScriptedOutput errors;
    // While set, counts down with each allocation, `new` included, and at zero they all fail.
    // Writes are not noted then; standard error goes to the real one, for a death test to read.
    std::optional<std::size_t> allocations_left;

    std::vector<std::string> opened;
    std::vector<std::size_t> read_sizes;
    int open_files = 0;
    int random_numbers = 0;
};

extern Script script;
