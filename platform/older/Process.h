// Process exit for the older toolchain's programs.
#pragma once

#include <stdint.h>

namespace Process {
// Runs the exit actions and ends the process with status.
[[noreturn]] void Exit(int32_t status);
}  // namespace Process
