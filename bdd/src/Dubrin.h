// The pair key of every unique table and operation cache: two nodes, in order.
#pragma once

#include <stdint.h>

#include "BDD.h"
#include "RT.h"

namespace Dubrin {

struct T {
  BDD::T e[2];
  BDD::T& operator[](int i) { return e[i]; }
  const BDD::T& operator[](int i) const { return e[i]; }
};

// Both elements the same nodes, in the same places; the second is looked at only when the
// first ones agree.
bool Equal(const T& a, const T& b);
// The tag of the first node plus the tag of the second rotated by 16 bits, modulo 2^32.
int32_t Hash(const T& x);

namespace detail {
constexpr int32_t Mix(uint32_t h0, uint32_t h1) {
  return static_cast<int32_t>(h0 + ((h1 << 16) | (h1 >> 16)));
}
}  // namespace detail

// The pair as a key module of ProcTable. The engine's tables call these on every probe, so
// they are inline wherever a table is compiled, link-time optimisation or not; the routines
// above are the module's own, for its other callers, and reach the tags through BDD::Hash.
struct Module {
  using T = Dubrin::T;
  static bool Equal(const T& a, const T& b) { return a[0] == b[0] && a[1] == b[1]; }
  static int32_t Hash(const T& x) {
    uint32_t h0 = Tag(x[0]);
    uint32_t h1 = Tag(x[1]);
    return detail::Mix(h0, h1);
  }

 private:
  // BDD::Hash, inline.
  static uint32_t Tag(BDD::T a) {
    RT_CHECK(!a.IsNone(), "null node");
    return a.bits_ - 1;
  }
};

}  // namespace Dubrin
