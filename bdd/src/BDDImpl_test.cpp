// Nodes, constants and variables: the numbering that start-up and the first operations
// give, and the limits of the counters.

#include "BDDImpl.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <climits>

#include "BDD.h"
#include "BDDDepends.h"
#include "BDDTestHooks.h"
#include "BDDTextTbl.h"
#include "TestSupport.h"

namespace {

using BDD::T;
using testsupport::FatalReport;
using testsupport::NodesMadeBy;
using testsupport::Numbering;

using ConstantsAndVariables = Numbering;

TEST_F(ConstantsAndVariables, AreNumberedFromStartUp) {
  // Start-up makes the two constants and nothing else.
  EXPECT_EQ(testsupport::startUp.nextTag, 2);
  // Making the constants moves only the tag counter. The id counter begins at 2 because ids 0 and
  // 1 belong to FALSE and TRUE.
  EXPECT_EQ(testsupport::startUp.nextId, 2);
  EXPECT_EQ(BDD::True(), BDD::True());
  EXPECT_EQ(BDD::False(), BDD::False());
  EXPECT_EQ(BDD::Hash(BDD::True()), 0);
  EXPECT_EQ(BDD::Hash(BDD::False()), 1);
  // Tags follow the order of making, TRUE before FALSE, but the ids run the other way: TRUE has
  // tag 0 and id 1, FALSE tag 1 and id 0.
  EXPECT_EQ(BDD::GetId(BDD::True()), 1);
  EXPECT_EQ(BDD::GetId(BDD::False()), 0);
  for (T c : {BDD::True(), BDD::False()}) {
    EXPECT_EQ(BDDImpl::Left(c), c);
    EXPECT_EQ(BDDImpl::Right(c), c);
    EXPECT_EQ(BDDImpl::NodeVar(c), c);
  }
  // Operations on the constants alone make nothing.
  EXPECT_EQ(BDD::Not(BDD::And(BDD::True(), BDD::Or(BDD::False(), BDD::True()))), BDD::False());

  T a = BDD::New("x");
  // Sharing the name "x" does not merge the variables: each call takes one new id and one new tag.
  T b = BDD::New("x");
  EXPECT_EQ(BDD::GetId(a), Id(0));
  EXPECT_EQ(BDD::Hash(a), Tag(0));
  EXPECT_EQ(BDD::GetId(b), Id(1));
  EXPECT_EQ(BDD::Hash(b), Tag(1));
  EXPECT_FALSE(BDD::Equal(a, b));
  for (T v : {a, b}) {
    EXPECT_EQ(BDDImpl::Left(v), BDD::True());
    EXPECT_EQ(BDDImpl::Right(v), BDD::False());
    // New enters the variable's node in its own unique table under the pair (TRUE, FALSE), which
    // is where NodeVar finds it.
    EXPECT_EQ(BDDImpl::NodeVar(v), v);
  }
}

using Operations = Numbering;

TEST_F(Operations, ConjunctionThenNegationThenDisjunction) {
  T p = BDD::New();
  T q = BDD::New();
  // The sides are And(TRUE, q) = q and And(FALSE, q) = FALSE, both terminal cases, so the result
  // is the only new node and follows p and q, which hold Tag(0) and Tag(1).
  T pq = BDD::And(p, q);
  EXPECT_EQ(BDD::Hash(pq), Tag(2));
  EXPECT_EQ(BDDImpl::NodeVar(pq), p);
  EXPECT_EQ(BDDImpl::Left(pq), q);
  EXPECT_EQ(BDDImpl::Right(pq), BDD::False());
  // Operands are put in order of their ids before the cache is probed, so And(q, p) hits the entry
  // that And(p, q) left.
  EXPECT_EQ(NodesMadeBy([&] { EXPECT_EQ(BDD::And(q, p), pq); }), 0);

  // The negation of q comes first, the result last.
  T notPq = BDD::Not(pq);
  T notQ = BDDImpl::Left(notPq);
  EXPECT_EQ(BDD::Hash(notQ), Tag(3));
  EXPECT_EQ(BDD::Hash(notPq), Tag(4));
  EXPECT_EQ(BDDImpl::NodeVar(notQ), q);
  EXPECT_EQ(BDDImpl::Left(notQ), BDD::False());
  EXPECT_EQ(BDDImpl::Right(notQ), BDD::True());
  EXPECT_EQ(BDDImpl::Right(notPq), BDD::True());

  // Only the negation of p is new.
  T orOfNots;
  // Not(q) is already cached, so the count is 1 whichever argument is evaluated first. Or itself
  // misses its cache, but its sides, notQ and TRUE, are the children of notPq, which the unique
  // table of p returns.
  EXPECT_EQ(NodesMadeBy([&] { orOfNots = BDD::Or(BDD::Not(p), BDD::Not(q)); }), 1);
  EXPECT_EQ(orOfNots, notPq);
  EXPECT_EQ(BDD::Hash(BDD::Not(p)), Tag(5));
}

TEST_F(Operations, NegationOfTheFirstVariable) {
  T v = BDD::New("a");
  T n = BDD::Not(v);
  EXPECT_EQ(BDD::Hash(n), Tag(1));
  EXPECT_EQ(BDDImpl::Left(n), BDD::False());
  EXPECT_EQ(BDDImpl::Right(n), BDD::True());
  EXPECT_EQ(BDD::GetId(n), Id(0));
  EXPECT_EQ(BDDImpl::NodeVar(n), v);
  // The name "a" belongs to the variable's node alone. The negation is an interior node, so Format
  // writes the variable's id instead.
  EXPECT_EQ(BDD::Format(n).Chars(), WithIds("%0 && (FALSE) || (TRUE) && ~%0"));
  EXPECT_EQ(NodesMadeBy([&] { EXPECT_EQ(BDD::Not(v), n); }), 0);
}

// The derived operations: the tags of what they make follow from the order of their calls.
struct DerivedCase {
  const char* name;
  T (*op)(T, T);
  // Nodes that one call makes on two fresh variables, the result included.
  int32_t nodesMade;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const DerivedCase& c, std::ostream* os) { *os << c.name; }

class Derived : public Numbering, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(Derived, MakeTheirNodesInCallOrder) {
  T a = BDD::New();
  T b = BDD::New();
  T result = GetParam().op(a, b);
  // The variables hold Tag(0) and Tag(1), so n new nodes end at Tag(1 + n): Tag(4) for Implies
  // with 3, Tag(6) for the other two with 5.
  int32_t last = Tag(1 + GetParam().nodesMade);
  EXPECT_EQ(BDD::Hash(result), last);
  EXPECT_EQ(BDDTestHooks::NextTag(), last + 1);
  EXPECT_EQ(BDDImpl::NodeVar(result), a);
  // Each inner call now finds its result in a cache, so repeating the operation makes nothing.
  EXPECT_EQ(NodesMadeBy([&] { EXPECT_EQ(GetParam().op(a, b), result); }), 0);

  // This must stay below the checks of the counter: Implies never negates a, so in that case this
  // call makes a new node.
  T notA = BDD::Not(a);
  T notB = BDD::Not(b);
  std::string which = GetParam().name;
  if (which == "Implies") {
    EXPECT_EQ(BDD::Hash(notB), Tag(2));
    EXPECT_EQ(BDD::Hash(BDD::And(a, notB)), Tag(3));
    // Where a is TRUE, the negation of notB has the children (TRUE, FALSE), and the unique table
    // of b answers with b itself rather than a copy.
    EXPECT_EQ(BDDImpl::Left(result), b);
    EXPECT_EQ(BDDImpl::Right(result), BDD::True());
  } else if (which == "Xor") {
    EXPECT_EQ(BDD::Hash(notB), Tag(2));
    EXPECT_EQ(BDD::Hash(BDD::And(a, notB)), Tag(3));
    EXPECT_EQ(BDD::Hash(notA), Tag(4));
    EXPECT_EQ(BDD::Hash(BDD::And(notA, b)), Tag(5));
    EXPECT_EQ(BDDImpl::Left(result), notB);
    EXPECT_EQ(BDDImpl::Right(result), b);
  } else {
    EXPECT_EQ(BDD::Hash(BDD::And(a, b)), Tag(2));
    // Equivalent negates a before b, the reverse of Xor, so the two negations follow in the
    // opposite order here.
    EXPECT_EQ(BDD::Hash(notA), Tag(3));
    EXPECT_EQ(BDD::Hash(notB), Tag(4));
    EXPECT_EQ(BDD::Hash(BDD::And(notA, notB)), Tag(5));
    EXPECT_EQ(BDDImpl::Left(result), b);
    EXPECT_EQ(BDDImpl::Right(result), notB);
  }
}

INSTANTIATE_TEST_SUITE_P(Tags, Derived,
                         ::testing::Values(DerivedCase{"Implies", BDD::Implies, 3},
                                           DerivedCase{"Xor", BDD::Xor, 5},
                                           DerivedCase{"Equivalent", BDD::Equivalent, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tag counter is signed: after INT32_MAX is given out it wraps to a negative value, which the
// next NewNode refuses. The statement runs in a child process, so the changed counters do not
// reach the other tests.
TEST(CountersDeathTest, TheLastTagIsGivenAndTheNextNodeIsFatal) {
  EXPECT_EXIT(
      {
        BDDTestHooks::SetCounters(INT32_MAX, 100);
        if (BDD::Hash(BDD::New()) != INT32_MAX) std::exit(1);
        BDD::New();
      },
      ::testing::KilledBySignal(SIGABRT), FatalReport("value out of range: node tags exhausted"));
}

TEST(CountersDeathTest, TheLastIdIsMadeButNeverReturned) {
  EXPECT_EXIT(
      {
        BDDTestHooks::SetCounters(1000, INT32_MAX - 1);
        if (BDD::GetId(BDD::New()) != INT32_MAX - 1) std::exit(1);
        BDD::New();
      },
      ::testing::KilledBySignal(SIGABRT),
      FatalReport("value out of range: variable ids exhausted"));
}

TEST(NullNodeDeathTest, EveryRoutineRefusesNone) {
  // Each routine with none in each of its places; x is a variable.
  struct Case {
    const char* call;
    void (*run)(T x, T none);
  };
  // Implies, Xor and Equivalent have no check of their own; the Not or And that first receives
  // none makes the report.
  const Case cases[] = {
      {"And(x, none)", [](T x, T n) { BDD::And(x, n); }},
      {"And(none, x)", [](T x, T n) { BDD::And(n, x); }},
      {"Or(x, none)", [](T x, T n) { BDD::Or(x, n); }},
      {"Or(none, x)", [](T x, T n) { BDD::Or(n, x); }},
      {"Not(none)", [](T, T n) { BDD::Not(n); }},
      {"Implies(x, none)", [](T x, T n) { BDD::Implies(x, n); }},
      {"Implies(none, x)", [](T x, T n) { BDD::Implies(n, x); }},
      {"Xor(x, none)", [](T x, T n) { BDD::Xor(x, n); }},
      {"Xor(none, x)", [](T x, T n) { BDD::Xor(n, x); }},
      {"Equivalent(x, none)", [](T x, T n) { BDD::Equivalent(x, n); }},
      {"Equivalent(none, x)", [](T x, T n) { BDD::Equivalent(n, x); }},
      {"MakeTrue(x, none)", [](T x, T n) { BDD::MakeTrue(x, n); }},
      {"MakeTrue(none, x)", [](T x, T n) { BDD::MakeTrue(n, x); }},
      {"MakeFalse(x, none)", [](T x, T n) { BDD::MakeFalse(x, n); }},
      {"MakeFalse(none, x)", [](T x, T n) { BDD::MakeFalse(n, x); }},
      {"Equal(x, none)", [](T x, T n) { BDD::Equal(x, n); }},
      {"Equal(none, x)", [](T x, T n) { BDD::Equal(n, x); }},
      {"Hash(none)", [](T, T n) { BDD::Hash(n); }},
      {"GetId(none)", [](T, T n) { BDD::GetId(n); }},
      {"Format(none)", [](T, T n) { BDD::Format(n); }},
      {"Format(none, names)",
       [](T, T n) {
         // Format checks the node before it looks in the table, so an empty table is enough.
         BDDTextTbl::Default names;
         BDD::Format(n, &names.init());
       }},
      {"Size(none)", [](T, T n) { BDD::Size(n); }},
      {"Depends(none)", [](T, T n) { BDDDepends::Depends(n); }},
      {"NodeVar(none)", [](T, T n) { BDDImpl::NodeVar(n); }},
      {"Left(none)", [](T, T n) { BDDImpl::Left(n); }},
      {"Right(none)", [](T, T n) { BDDImpl::Right(n); }},
  };
  const T x = BDD::New();
  for (const Case& c : cases) {
    // The report ends the process, so each case needs a child of its own.
    EXPECT_EXIT(c.run(x, T()), ::testing::KilledBySignal(SIGABRT), FatalReport("null node"))
        << c.call;
  }
}

}  // namespace
