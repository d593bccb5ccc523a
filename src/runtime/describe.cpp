/*
 * Strips the line ends from the system's text, so callers can put it in the middle of a line.
 */
#include "runtime/describe.h"

std::string describe(os::Code code) {
    for (const os::Language language : {os::Language::english, os::Language::any}) {
        if (std::optional<std::string> text = os::message(code, language)) {
            while (text->ends_with('\r') || text->ends_with('\n')) {
                text->pop_back();
            }
            return *text;
        }
    }
    // The cast makes codes from 2^31 upwards negative: 0x80070005 prints as -2147024891.
    return "winapi error #" + std::to_string(static_cast<std::int32_t>(code));
}
