/*
 * Sets up the process's streams and arguments, and ends the process when memory runs out.
 */
#include "runtime/process.h"

#include <new>
#include <utility>

namespace {

// Kept here because a new-handler takes no arguments.
os::Output standard_error;

}  // namespace

Process start(int argc, char** argv) {
    os::start();
    std::set_new_handler(out_of_memory);
    const os::Output standard_output = os::standard(os::Standard::output);
    // Filled before the arguments are gathered, because a failure there goes to out_of_memory,
    // which writes to it.
    standard_error = os::standard(os::Standard::error);

    std::optional<std::vector<std::string>> arguments = os::arguments(argc, argv);
    if (!arguments) {
        out_of_memory();
    }
    return {Stream(standard_output), Stream(standard_error), std::move(*arguments)};
}

void out_of_memory() {
    Stream(standard_error).write("out of memory\n");
    os::exit(os::status_fatal);
}
