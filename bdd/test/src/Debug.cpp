// A stand-in for Debug: each text on a line of its own on standard error.

#include "Debug.h"

#include "Stdio.h"

namespace Debug {
void Print(const Text::T& text, int32_t, int32_t, int32_t) {
  Stdio::Err.Put(text);
  Stdio::Err.Put("\n");
}
}  // namespace Debug
