// The pair key of every unique table and operation cache: two nodes, in order.
#pragma once

#include <stdint.h>

#include "BDD.h"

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

// The pair as a key module of ProcTable.
struct Module {
  using T = Dubrin::T;
  static bool Equal(const T& a, const T& b) { return Dubrin::Equal(a, b); }
  static int32_t Hash(const T& x) { return Dubrin::Hash(x); }
};

}  // namespace Dubrin
