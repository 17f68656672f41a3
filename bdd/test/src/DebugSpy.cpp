// A Debug that also tells what it was given and how far the engine had come: the self-check's
// test links it in place of the plain stand-in.

#include <cstdio>

#include "BDDTestHooks.h"
#include "Debug.h"

namespace Debug {
void Print(const Text::T& text, int32_t a, int32_t b, int32_t c) {
  std::fprintf(stderr, "%s|%d %d %d|next id %d\n", text.Chars(), a, b, c, BDDTestHooks::NextId());
}
}  // namespace Debug
