#include "Set.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <set>

#include "SetDef.h"

namespace {

struct IntElem {
  using T = int32_t;
  static bool Equal(T a, T b) { return a == b; }
  static int32_t Hash(T e) { return e; }
};
using IntSet = SetDef::T<IntElem>;

std::set<int32_t> Elements(const Set::T<IntElem>& s) {
  std::set<int32_t> seen;
  auto it = s.iterate();
  int32_t e = 0;
  while (it->next(e)) EXPECT_TRUE(seen.insert(e).second) << e << " twice";
  return seen;
}

// Sizes about the table's growth points, and a set with holes left by deletions.
std::set<int32_t> Sample(int32_t n) {
  std::set<int32_t> s;
  for (int32_t i = 0; i < n; ++i) s.insert(i * 7919 - 400);
  return s;
}

void Fill(IntSet& s, const std::set<int32_t>& elements, bool withHoles) {
  s.init();
  for (int32_t e : elements) {
    s.insert(e);
    if (withHoles) {
      s.insert(~e);
      s.delete_(~e);
    }
  }
}

// Each size about a growth point of the table, with and without holes left by deletions.
template <class F>
void ForEachSample(F check) {
  for (int32_t n : {0, 1, 7, 8, 9, 31, 32, 33, 500}) {
    for (bool withHoles : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (withHoles ? " elements, with holes" : " elements"));
      const std::set<int32_t> want = Sample(n);
      IntSet s;
      Fill(s, want, withHoles);
      check(s);
      EXPECT_EQ(s.size(), n);
      EXPECT_EQ(Elements(s), want);
    }
  }
}

// The receiver walks itself while it changes: it must come out as it went in.
TEST(SetTest, UnionDOfASetWithItselfLeavesItAsItWas) {
  ForEachSample([](IntSet& s) { EXPECT_EQ(&s.unionD(s), &s); });
}

TEST(SetTest, IntersectionDOfASetWithItselfLeavesItAsItWas) {
  ForEachSample([](IntSet& s) { EXPECT_EQ(&s.intersectionD(s), &s); });
}

}  // namespace
