// Helpers for the engine's tests: truth tables as an oracle, and counting nodes made.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "BDD.h"
#include "BDDImpl.h"
#include "BDDTestHooks.h"

namespace testsupport {

// The value of a under the assignment whose bit i is the value of vars[i].
inline bool Eval(BDD::T a, const std::vector<BDD::T>& vars, uint32_t assignment) {
  while (!(a == BDD::True()) && !(a == BDD::False())) {
    int32_t id = BDD::GetId(a);
    size_t i = 0;
    while (BDD::GetId(vars[i]) != id) ++i;
    a = (assignment >> i & 1) ? BDDImpl::Left(a) : BDDImpl::Right(a);
  }
  return a == BDD::True();
}

// The truth table of a over vars (at most 5), bit k for assignment k.
inline uint32_t TruthTable(BDD::T a, const std::vector<BDD::T>& vars) {
  uint32_t table = 0;
  for (uint32_t k = 0; k < (1u << vars.size()); ++k) table |= uint32_t{Eval(a, vars, k)} << k;
  return table;
}

// The number of nodes that f makes.
template <class F>
int32_t NodesMadeBy(F f) {
  int32_t before = BDDTestHooks::NextTag();
  f();
  return BDDTestHooks::NextTag() - before;
}

// The fatal report for a failure of the given kind, as a death-test pattern.
// Under qemu-user the emulator adds a line of its own after it.
inline std::string FatalReport(const std::string& kind) {
  return "\n\n\\*\\*\\*\n\\*\\*\\* runtime error:\n\\*\\*\\*    " + kind +
         " at [^\n]+:[0-9]+\n\\*\\*\\*\n\n(qemu: [^\n]*\n)?$";
}

// For tests about the engine as start-up leaves it: ctest runs each test in a process of
// its own.
class FreshEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BDDTestHooks::NextTag(), 2)
        << "this test needs a process of its own (ctest gives it one)";
  }
};

}  // namespace testsupport
