// Debug lies outside this system; the self-check hands texts to its first routine.
#pragma once

#include <stdint.h>

#include "Text.h"

namespace Debug {
void Print(const Text::T& text, int32_t a, int32_t b, int32_t c);
}  // namespace Debug
