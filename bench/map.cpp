// Usage: bench_map FILE
// The rival that anyone would write: views in std::unordered_map, and buffered output.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <unordered_map>

int main(int argc, char** argv) {
    if (argc != 2) {
        return EXIT_FAILURE;
    }
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(argv[1]));
    auto* const data = static_cast<char*>(std::malloc(size));
    std::ifstream(argv[1], std::ios::binary).read(data, static_cast<std::streamsize>(size));

    std::unordered_map<std::string_view, std::uint64_t> counts;
    std::string_view rest(data, size);
    for (std::size_t end = 0; end != std::string_view::npos; rest.remove_prefix(end + 1)) {
        end = rest.find('\n');
        ++counts[rest.substr(0, end)];
    }

    std::ios::sync_with_stdio(false);
    for (const auto& [line, count] : counts) {
        if (count > 1) {
            std::cout << count << '\t' << line << '\n';
        }
    }
    std::cout.flush();
    std::_Exit(EXIT_SUCCESS);  // Freeing every node would only flatter the comparison.
}
