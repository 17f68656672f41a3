// The node count, the support set and the node sets under them.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "BDD.h"
#include "BDDDepends.h"
#include "BDDImpl.h"
#include "Mirsel.h"
#include "MirselDef.h"

namespace {

using BDD::T;

// Sets are compared as ordered sets of ids, so the order in which the iterator yields nodes does
// not matter.
std::set<int32_t> Ids(const Mirsel::T& s) {
  std::set<int32_t> ids;
  auto it = s.iterate();
  T e;
  while (it->next(e)) ids.insert(BDD::GetId(e));
  return ids;
}

std::unique_ptr<Mirsel::T> SetOf(std::vector<T> nodes) {
  MirselDef::T proto;
  proto.init();
  return proto.fromArray(nodes);
}

TEST(Size, CountsEveryObjectReachedOnce) {
  T a = BDD::New(), b = BDD::New();
  struct Case {
    T node;
    int32_t size;
  };
  // A compound node also reaches its own variable's node, while a plain variable counts as 1
  // without its constants. Not(a) thus gives the node, a, FALSE and TRUE; Xor(a, b) gives the
  // node, a, Not(b), b, TRUE and FALSE.
  const Case cases[] = {
      {BDD::True(), 1},
      {BDD::False(), 1},
      {a, 1},
      {BDD::And(a, b), 4},  // the node, a, FALSE, b
      {BDD::Or(a, b), 4},
      {BDD::Not(a), 4},
      {BDD::Xor(a, b), 6},  // b is reached twice and counted once
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BDD::Size(c.node), c.size);
    // The second call must give the same count, so nothing left behind by the first may affect it.
    EXPECT_EQ(BDD::Size(c.node), c.size);
  }
}

TEST(Depends, IsTheSetOfVariablesOfTheDiagram) {
  T a = BDD::New(), b = BDD::New(), c = BDD::New();
  int32_t ia = BDD::GetId(a), ib = BDD::GetId(b), ic = BDD::GetId(c);
  struct Case {
    T node;
    std::set<int32_t> ids;
  };
  // In the last case a = TRUE gives c or Not(c), which is TRUE, and a = FALSE gives Not(c), so
  // both a and c stay in the diagram.
  const Case cases[] = {
      {BDD::True(), {}},
      {BDD::False(), {}},
      {a, {ia}},
      {BDD::Not(a), {ia}},
      {BDD::And(a, b), {ia, ib}},
      {BDD::Xor(a, b), {ia, ib}},
      {BDD::Or(BDD::And(a, c), BDD::Not(c)), {ia, ic}},
  };
  for (const Case& k : cases) {
    auto s = BDDDepends::Depends(k.node);
    EXPECT_EQ(Ids(*s), k.ids);
    auto it = s->iterate();
    T e;
    while (it->next(e)) EXPECT_EQ(BDDImpl::NodeVar(e), e) << "only variable nodes";
  }

  // Each call returns a set of its own.
  T x = BDD::Xor(a, b);
  auto s1 = BDDDepends::Depends(x);
  auto s2 = BDDDepends::Depends(x);
  EXPECT_TRUE(Mirsel::Equal(*s1, *s2));
  // Adding c to one result must show neither in s2 nor in a later call.
  s1->insert(c);
  EXPECT_EQ(s2->size(), 2);
  EXPECT_EQ(Ids(*BDDDepends::Depends(x)), (std::set<int32_t>{ia, ib}));
}

TEST(NodeSets, Algebra) {
  T a = BDD::New(), b = BDD::New(), c = BDD::New(), d = BDD::New();
  auto ab = SetOf({a, b});
  auto bc = SetOf({b, c});
  auto ids = [](std::vector<T> nodes) {
    std::set<int32_t> s;
    for (T n : nodes) s.insert(BDD::GetId(n));
    return s;
  };

  // insert and delete_ both return whether the node was in the set before the call. The four calls
  // leave ab as {a, b} again, which the checks below rely on.
  EXPECT_FALSE(ab->insert(c));
  EXPECT_TRUE(ab->insert(c));  // already there
  EXPECT_TRUE(ab->delete_(c));
  EXPECT_FALSE(ab->delete_(c));
  EXPECT_TRUE(ab->member(a));
  EXPECT_FALSE(ab->member(d));
  EXPECT_FALSE(ab->isEmpty());
  EXPECT_TRUE(SetOf({})->isEmpty());

  EXPECT_EQ(Ids(*ab->union_(*bc)), ids({a, b, c}));
  EXPECT_EQ(Ids(*ab->intersection(*bc)), ids({b}));
  EXPECT_EQ(Ids(*ab->diff(*bc)), ids({a}));
  EXPECT_TRUE(ab->intersect(*bc));
  EXPECT_FALSE(ab->intersect(*SetOf({c, d})));
  EXPECT_TRUE(SetOf({b})->subset(*ab));
  EXPECT_FALSE(ab->subset(*bc));
  EXPECT_TRUE(ab->equal(*SetOf({b, a})));
  EXPECT_FALSE(ab->equal(*bc));
  // The operations without D leave both operands as they were.
  EXPECT_EQ(Ids(*ab), ids({a, b}));
  EXPECT_EQ(Ids(*bc), ids({b, c}));

  auto copy = ab->copy();
  // The D forms change the receiver and return a reference to it, so copy carries over from line
  // to line: {a, b, c}, {a, b}, {a}, then empty.
  EXPECT_EQ(&copy->unionD(*bc), copy.get());
  EXPECT_EQ(Ids(*copy), ids({a, b, c}));
  EXPECT_EQ(Ids(*ab), ids({a, b}));
  EXPECT_EQ(Ids(copy->intersectionD(*ab)), ids({a, b}));
  EXPECT_EQ(Ids(copy->diffD(*bc)), ids({a}));
  // Here the operand is the receiver itself, so it shrinks while it is being subtracted.
  EXPECT_EQ(Ids(copy->diffD(*copy)), ids({}));
  EXPECT_EQ(Ids(*bc), ids({b, c}));
}

}  // namespace
