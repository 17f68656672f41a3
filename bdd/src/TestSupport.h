// Helpers for the engine's tests: truth tables as an oracle, counting nodes made, and the
// platform's pattern of the fatal report.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "BDD.h"
#include "BDDImpl.h"
#include "BDDTestHooks.h"
#include "test/FatalReport.h"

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

// The engine's counters as start-up leaves them, read before the first test runs.
struct Counters {
  int32_t nextTag = -1, nextId = -1;
};
inline Counters startUp;
class StartUpEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { startUp = {BDDTestHooks::NextTag(), BDDTestHooks::NextId()}; }
};
inline ::testing::Environment* const startUpEnvironment =
    ::testing::AddGlobalTestEnvironment(new StartUpEnvironment);

// For tests of the numbering that operations give: tags and ids are counted from where the
// counters stand at the test's start, so the test holds whatever ran before it.
class Numbering : public ::testing::Test {
 protected:
  void SetUp() override {
    tag0_ = BDDTestHooks::NextTag();
    id0_ = BDDTestHooks::NextId();
  }
  // The tag of the node made nth by the test, and the id of the variable made nth, from 0.
  int32_t Tag(int32_t n) const { return tag0_ + n; }
  int32_t Id(int32_t n) const { return id0_ + n; }
  // text with each %0, %1, ... replaced by the id of that variable.
  std::string WithIds(std::string text) const {
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
      const std::string id = std::to_string(Id(text[at + 1] - '0'));
      text.replace(at, 2, id);
      at += id.size();
    }
    return text;
  }

 private:
  int32_t tag0_ = 0, id0_ = 0;
};

}  // namespace testsupport
