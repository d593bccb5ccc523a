#pragma once

#include <string>

#include "os/os.h"

// What a failure's code means: in English if possible, else in any language, else as a number.
std::string describe(os::Code code);
