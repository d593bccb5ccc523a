#pragma once

#include <string>
#include <vector>

#include "runtime/stream.h"

// What the process was started with.
struct Process {
    Stream output;
    Stream errors;
    std::vector<std::string> arguments;  // Without the program's own name.
};

// Sets the process up; from here on, any allocation that fails leads to out_of_memory.
Process start(int argc, char** argv);

// Says so on standard error and ends the process.
[[noreturn]] void out_of_memory();
