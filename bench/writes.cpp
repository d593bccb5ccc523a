// Usage: bench_writes COUNT SIZE
// Only writes lines, one at a time: the floor for a report of that shape.

#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        return EXIT_FAILURE;
    }
    std::string line(std::stoul(argv[2]), 'x');
    line.back() = '\n';
    for (auto left = std::stoul(argv[1]); left > 0; --left) {
        if (write(STDOUT_FILENO, line.data(), line.size()) < 0) {
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
