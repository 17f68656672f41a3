// Diagrams N levels deep, built from the last variable up so that every step is shallow, and
// the operations that recurse through all N levels of them, each with its expected result:
// for the depth program and the tests of the stack's end.
#pragma once

#include <cstring>
#include <vector>

#include "BDD.h"
#include "BDDDepends.h"
#include "BDDImpl.h"

namespace chains {

// Over n fresh variables: x is their conjunction, y differs from it only at the last variable
// and z leaves the last one out; w is their disjunction, whose long path runs through the
// FALSE sides.
struct Chains {
  long n;
  std::vector<BDD::T> v;
  BDD::T x, y, z, w;

  explicit Chains(long n) : n(n), v(static_cast<size_t>(n)) {
    for (BDD::T& var : v) var = BDD::New();
    x = BDD::True();
    for (long i = n - 1; i >= 0; --i) x = BDD::And(v[i], x);
    y = BDD::Not(v[n - 1]);
    z = BDD::True();
    w = v[n - 1];
    for (long i = n - 2; i >= 0; --i) {
      y = BDD::And(v[i], y);
      z = BDD::And(v[i], z);
      w = BDD::Or(v[i], w);
    }
  }
};

// An operation through all the levels; run says whether its result is right.
struct Operation {
  const char* name;
  bool (*run)(const Chains& c);
};

inline bool And(const Chains& c) { return BDD::And(c.x, c.y) == BDD::False(); }
inline bool Or(const Chains& c) { return BDD::Or(c.x, c.y) == c.z; }
inline bool Not(const Chains& c) { return BDDImpl::Right(BDD::Not(c.x)) == BDD::True(); }
inline bool MakeTrue(const Chains& c) { return BDD::MakeTrue(c.x, c.v[c.n - 1]) == c.z; }
inline bool MakeFalse(const Chains& c) { return BDD::MakeFalse(c.x, c.v[c.n - 1]) == BDD::False(); }
// Size counts w's interior nodes, its variable nodes and TRUE.
inline bool Size(const Chains& c) { return BDD::Size(c.w) == 2 * c.n; }
inline bool Depends(const Chains& c) { return BDDDepends::Depends(c.w)->size() == c.n; }
inline bool Format(const Chains& c) {
  return std::strncmp(BDD::Format(c.x).Chars(), "2 && (", 6) == 0;
}

inline const Operation kOperations[] = {
    {"and", And},
    {"or", Or},
    {"not", Not},
    {"maketrue", MakeTrue},
    {"makefalse", MakeFalse},
    {"size", Size},
    {"depends", Depends},
    {"format", Format},
};

}  // namespace chains
