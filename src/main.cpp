// repeats: prints each line that occurs more than once across the named files, with its count.

#include <cstdlib>

#include "runtime/count_table.h"
#include "runtime/describe.h"
#include "runtime/lines.h"
#include "runtime/process.h"
#include "runtime/read_file.h"
#include "runtime/text.h"

int main(int argc, char** argv) {
    auto [output, errors, arguments] = start(argc, argv);

    CountTable counts;
    for (const std::string& fname : arguments) {
        const auto [data, err] = read_file(fname);
        if (err) {
            errors.print({err->message, "\n"});
            continue;
        }
        counts.add(Lines(data.text()));
    }

    for (const auto [line, count] : counts) {
        if (count > 1) {
            output.print({Decimal(count).text(), "\t", line, "\n"});
        }
    }

    // An unreadable file leaves a true report of the others, but a lost report is no success.
    if (output.failure() != os::success) {
        errors.print({"write standard output: ", describe(output.failure()), "\n"});
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
