// The operations derived from And, Or and Not, and node equality. The order of the calls
// is part of their behaviour: it decides the tags of the nodes made.
//
// This source is built twice: as the module BDD and, with MODULE_NAME=Kestrun, as the
// module Kestrun, which exports the same interface.

#include "BDD.h"

#include "RT.h"

#ifndef MODULE_NAME
#define MODULE_NAME BDD
#endif

namespace BDD {

bool Equal(T a, T b) {
  RT_CHECK(!a.IsNone() && !b.IsNone(), "null node");
  return a == b;
}

T Implies(T a, T b) {
  T notB = Not(b);
  T aAndNotB = And(a, notB);
  return Not(aAndNotB);
}

T Xor(T a, T b) {
  T notB = Not(b);
  T aAndNotB = And(a, notB);
  T notA = Not(a);
  T notAAndB = And(notA, b);
  return Or(aAndNotB, notAAndB);
}

T Equivalent(T a, T b) {
  T aAndB = And(a, b);
  T notA = Not(a);
  T notB = Not(b);
  T neither = And(notA, notB);
  return Or(aAndB, neither);
}

}  // namespace BDD

// The module's initialisation: it has no state.
namespace MODULE_NAME {
void ModuleInit() {}
}  // namespace MODULE_NAME
