// The operations against truth tables, their terminal rules, canonicity and what they
// make. These tests share one process: they speak only of nodes they make themselves.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "BDD.h"
#include "BDDImpl.h"
#include "BDDTestHooks.h"
#include "TestSupport.h"

namespace {

using BDD::T;
using testsupport::NodesMadeBy;
using testsupport::TruthTable;

// Every function of three variables, built as a disjunction of minterms.
class AllFunctions : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the tests share these nodes. The index of a
  // function is its truth table: bit k is the value under assignment k, in which vars[i] is bit i
  // of k. Table 0x88 has bits 3 and 7, the assignments where vars[0] and vars[1] are both true.
  static void SetUpTestSuite() {
    vars = {BDD::New(), BDD::New(), BDD::New()};
    functions.resize(256);
    for (uint32_t table = 0; table < 256; ++table) {
      T f = BDD::False();
      // Table 0 adds no minterm and stays FALSE; table 0xFF adds all eight and must collapse to
      // TRUE.
      for (uint32_t k = 0; k < 8; ++k) {
        if (!(table >> k & 1)) continue;
        T minterm = BDD::True();
        for (size_t i = 0; i < 3; ++i)
          minterm = BDD::And(minterm, (k >> i & 1) ? vars[i] : BDD::Not(vars[i]));
        f = BDD::Or(f, minterm);
      }
      functions[table] = f;
    }
  }
  static uint32_t Table(T a) { return TruthTable(a, vars); }
  static inline std::vector<T> vars;
  static inline std::vector<T> functions;
};

TEST_F(AllFunctions, EachHasItsOwnNode) {
  std::map<int32_t, uint32_t> tableOfNode;
  for (uint32_t table = 0; table < 256; ++table) {
    EXPECT_EQ(Table(functions[table]), table);
    // The hash is one less than the node's bits, so it stands for the node's identity. emplace
    // refuses a key it already holds, which would mean that two tables had led to one node.
    EXPECT_TRUE(tableOfNode.emplace(BDD::Hash(functions[table]), table).second)
        << "shared by two functions";
  }
  EXPECT_EQ(functions[0x00], BDD::False());
  EXPECT_EQ(functions[0xFF], BDD::True());
  EXPECT_EQ(functions[0xAA], vars[0]);  // a variable's function is its own node
}

// Every pair of the 256 functions: a wrong result for a single pair fails. Only the first
// few wrong pairs of an operation are named.
TEST_F(AllFunctions, OperationsAgreeWithTheirTruthTables) {
  struct Binary {
    const char* name;
    T (*op)(T, T);
    uint32_t (*table)(uint32_t f, uint32_t g);
  };
  // The complement of a uint32_t also sets the 24 bits above the table, so Implies and Equivalent
  // mask with 0xFF; without that the result would index far past the 256 functions.
  const Binary binaries[] = {
      {"And", BDD::And, [](uint32_t f, uint32_t g) { return f & g; }},
      {"Or", BDD::Or, [](uint32_t f, uint32_t g) { return f | g; }},
      {"Implies", BDD::Implies, [](uint32_t f, uint32_t g) { return (~f | g) & 0xFF; }},
      {"Xor", BDD::Xor, [](uint32_t f, uint32_t g) { return f ^ g; }},
      {"Equivalent", BDD::Equivalent, [](uint32_t f, uint32_t g) { return ~(f ^ g) & 0xFF; }},
  };
  for (const Binary& b : binaries) {
    int wrong = 0;
    for (uint32_t f = 0; f < 256; ++f) {
      for (uint32_t g = 0; g < 256; ++g) {
        // Comparing nodes is enough: the expected function was built from minterms, and an equal
        // function must be that same node.
        if (b.op(functions[f], functions[g]) == functions[b.table(f, g)]) continue;
        if (++wrong <= 3) ADD_FAILURE() << b.name << " of " << f << " and " << g;
      }
    }
    EXPECT_EQ(wrong, 0) << b.name << ": wrong pairs";
  }
  for (uint32_t f = 0; f < 256; ++f) {
    T a = functions[f];
    EXPECT_EQ(BDD::Not(a), functions[~f & 0xFF]) << f;
    EXPECT_EQ(BDD::Not(BDD::Not(a)), a) << f;
    for (size_t i = 0; i < 3; ++i) {
      // Bit k of a cofactor is f's bit at k with bit i forced to 1 (high) or 0 (low), so the
      // result no longer depends on vars[i]. For f = 0x88 and i = 0, high takes bits 2, 3, 6 and
      // 7, giving 0xCC, which is vars[1]; low is 0.
      uint32_t high = 0, low = 0;  // the cofactors' truth tables
      for (uint32_t k = 0; k < 8; ++k) {
        high |= (f >> (k | 1u << i) & 1) << k;
        low |= (f >> (k & ~(1u << i)) & 1) << k;
      }
      EXPECT_EQ(BDD::MakeTrue(a, vars[i]), functions[high]) << f << " with " << i;
      EXPECT_EQ(BDD::MakeFalse(a, vars[i]), functions[low]) << f << " with " << i;
    }
  }
}

TEST(Terminals, AnswerWithoutMakingAnything) {
  // Built before the counting starts, so that its own nodes are not charged to the operations
  // below.
  T x = BDD::Or(BDD::New(), BDD::New());
  T t = BDD::True(), f = BDD::False();
  struct Case {
    T (*op)(T, T);
    T a, b, expected;
  };
  const Case cases[] = {
      {BDD::And, x, x, x}, {BDD::And, t, t, t}, {BDD::And, f, f, f}, {BDD::And, x, f, f},
      {BDD::And, f, x, f}, {BDD::And, x, t, x}, {BDD::And, t, x, x}, {BDD::And, t, f, f},
      {BDD::And, f, t, f}, {BDD::Or, x, x, x},  {BDD::Or, t, t, t},  {BDD::Or, f, f, f},
      {BDD::Or, x, t, t},  {BDD::Or, t, x, t},  {BDD::Or, x, f, x},  {BDD::Or, f, x, x},
      {BDD::Or, t, f, t},  {BDD::Or, f, t, t},
  };
  for (const Case& c : cases) {
    // The inner check is on the result, the outer one on the count: a right answer that made a
    // node on the way still fails.
    EXPECT_EQ(NodesMadeBy([&] { EXPECT_EQ(c.op(c.a, c.b), c.expected); }), 0);
  }
  EXPECT_EQ(BDD::Not(t), f);
  EXPECT_EQ(BDD::Not(f), t);
}

TEST(Canonicity, TheSameFunctionByDifferentRoadsIsOneNode) {
  T p = BDD::New(), q = BDD::New(), s = BDD::New();
  EXPECT_EQ(BDD::And(BDD::And(p, q), s), BDD::And(p, BDD::And(q, s)));
  EXPECT_EQ(BDD::And(BDD::And(p, q), s), BDD::And(s, BDD::And(q, p)));
  EXPECT_EQ(BDD::Or(BDD::Or(p, q), s), BDD::Or(s, BDD::Or(q, p)));
  EXPECT_EQ(BDD::Implies(p, q), BDD::Or(BDD::Not(p), q));
  EXPECT_EQ(BDD::Equivalent(p, q), BDD::Not(BDD::Xor(p, q)));

  // Collapses: no node for a function that is a constant or a variable.
  EXPECT_EQ(NodesMadeBy([&] { EXPECT_EQ(BDD::And(p, BDD::Or(p, q)), p); }), 0);
  // Made outside the count below, since negating p may need a node of its own.
  T notP = BDD::Not(p);
  EXPECT_EQ(NodesMadeBy([&] {
              EXPECT_EQ(BDD::And(p, notP), BDD::False());
              EXPECT_EQ(BDD::Or(p, notP), BDD::True());
            }),
            0);
}

TEST(Cache, OperandOrderOfEqualTopVariables) {
  T p = BDD::New(), q = BDD::New();
  // Both have p on top, so position in the variable order cannot tell the operands apart, and each
  // order of arguments must give the same answer. As x implies y, the conjunction is x and the
  // disjunction y.
  T x = BDD::And(p, q), y = BDD::Or(p, q);
  EXPECT_EQ(BDD::And(x, y), x);
  EXPECT_EQ(BDD::And(y, x), x);
  EXPECT_EQ(BDD::Or(x, y), y);
  EXPECT_EQ(BDD::Or(y, x), y);
}

// The caches seen through the probes that the engine's test build counts.
using BDDTestHooks::CacheCounts;
using BDDTestHooks::Probes;

// Sums all the operations' caches, so that a probe made by a nested call to another operation
// counts too.
uint64_t AllProbes(const CacheCounts& c) {
  return c.And.probes + c.Or.probes + c.Not.probes + c.MakeTrue.probes + c.MakeFalse.probes;
}

TEST(Cache, ARepeatedCallIsOneProbeThatHits) {
  T x = BDD::New(), y = BDD::New(), z = BDD::New();
  // With x on top of both operands and neither one constant or equal to the other, no terminal
  // rule answers And or Or before the cache is asked.
  T f = BDD::Or(BDD::And(x, y), z), g = BDD::Xor(x, z);  // both under x
  struct Case {
    const char* name;
    // Selects the counters of the operation under test from a snapshot.
    Probes CacheCounts::*op;
    std::function<T()> call;
  };
  const Case cases[] = {
      {"And", &CacheCounts::And, [&] { return BDD::And(f, g); }},
      {"Or", &CacheCounts::Or, [&] { return BDD::Or(f, g); }},
      {"Not", &CacheCounts::Not, [&] { return BDD::Not(f); }},
      {"MakeTrue", &CacheCounts::MakeTrue, [&] { return BDD::MakeTrue(f, y); }},
      {"MakeFalse", &CacheCounts::MakeFalse, [&] { return BDD::MakeFalse(f, y); }},
  };
  for (const Case& c : cases) {
    // This call fills the cache; only the second one is measured.
    const T first = c.call();
    const CacheCounts before = BDDTestHooks::Caches();
    EXPECT_EQ(c.call(), first) << c.name;
    const CacheCounts after = BDDTestHooks::Caches();
    // A call that recursed despite the stored result would probe more than once. The next check
    // makes sure that the single probe hit, and did so in this operation's own cache.
    EXPECT_EQ(AllProbes(after) - AllProbes(before), 1u) << c.name;
    EXPECT_EQ((after.*c.op).hits - (before.*c.op).hits, 1u) << c.name;
  }
}

// A restriction's entries are its variable's: restricting by another one finds none of them.
TEST(Cache, ARestrictionIsKeyedByItsVariable) {
  T x = BDD::New(), y = BDD::New(), z = BDD::New();
  T f = BDD::Or(BDD::And(x, y), z);
  struct Case {
    const char* name;
    Probes CacheCounts::*op;
    T (*restrict)(T, T);
    // The expected results for f = (x && y) || z restricted by y and by z. For MakeTrue they are x
    // || z and TRUE, so an entry of y wrongly found for z would also show as a wrong node.
    T byY, byZ;
  };
  const Case cases[] = {
      {"MakeTrue", &CacheCounts::MakeTrue, BDD::MakeTrue, BDD::Or(x, z), BDD::True()},
      {"MakeFalse", &CacheCounts::MakeFalse, BDD::MakeFalse, z, BDD::And(x, y)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.restrict(f, y), c.byY) << c.name;
    // Read after the restriction by y has stored its entries, so any hit counted from here on
    // comes from the restriction by z.
    const Probes before = BDDTestHooks::Caches().*c.op;
    EXPECT_EQ(c.restrict(f, z), c.byZ) << c.name;
    const Probes after = BDDTestHooks::Caches().*c.op;
    EXPECT_GT(after.probes, before.probes) << c.name;
    EXPECT_EQ(after.hits, before.hits) << c.name;
  }
}

TEST(Negation, TwiceIsTheNodeItselfAndMakesNothing) {
  T p = BDD::New(), q = BDD::New(), r = BDD::New();
  T x = BDD::Or(BDD::And(p, q), BDD::Xor(q, r));
  for (T a : {BDD::True(), BDD::False(), p, x}) {
    T n = BDD::Not(a);
    // No function equals its own negation, so the two must be different nodes, for the constants
    // too.
    EXPECT_NE(n, a);
    // Since a already exists, negating n has to find it again and not build a copy.
    EXPECT_EQ(NodesMadeBy([&] { EXPECT_EQ(BDD::Not(n), a); }), 0);
  }
  // A shared subdiagram is negated once: no more nodes than x has.
  T z = BDD::Xor(BDD::Xor(p, q), r);
  EXPECT_LE(NodesMadeBy([&] { BDD::Not(z); }), BDD::Size(z));
}

TEST(DeMorgan, HoldsByIdentityOverManyVariables) {
  T x = BDD::True(), y = BDD::False();
  // After every turn y is the negation of x: x gains a variable by conjunction, y its negation by
  // disjunction. The start, TRUE and FALSE, already fits. The diagrams end up 2000 levels deep.
  for (int i = 0; i < 2000; ++i) {
    T v = BDD::New();
    x = BDD::And(x, v);
    y = BDD::Or(y, BDD::Not(v));
  }
  EXPECT_EQ(BDD::Not(x), y);
  EXPECT_EQ(BDD::Or(BDD::Not(x), y), y);
}

TEST(Restriction, Rules) {
  T x = BDD::New(), y = BDD::New(), z = BDD::New();
  T t = BDD::True(), f = BDD::False();
  // Variables are ordered by creation, x above y above z; the cases below depend on it.
  T andXY = BDD::And(x, y), orXY = BDD::Or(x, y), xorXY = BDD::Xor(x, y), andXZ = BDD::And(x, z);
  struct Case {
    // Restricts b by v; ifTrue is what MakeTrue must give and ifFalse what MakeFalse must give.
    // Only the top variable of v matters.
    T b, v, ifTrue, ifFalse;
  };
  // In the case of andXY and y, setting y true leaves x and setting it false leaves FALSE. With
  // BDD::Or(y, z) as v the results are the same, because its top variable is y.
  const Case cases[] = {
      {t, x, t, t},
      {f, y, f, f},  // constants stay
      {andXY, t, andXY, andXY},
      {andXY, f, andXY, andXY},  // a constant v lies above all
      {y, x, y, y},              // x lies above y
      {x, x, t, f},
      {andXY, y, x, f},
      {andXY, x, y, f},
      {orXY, y, t, x},
      {xorXY, x, BDD::Not(y), y},
      {andXZ, y, andXZ, andXZ},
      {andXY, z, andXY, andXY},  // b does not depend on v
      {andXY, orXY, y, f},       // an interior v names its top variable x
      {andXY, BDD::Or(y, z), x, f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BDD::MakeTrue(c.b, c.v), c.ifTrue);
    EXPECT_EQ(BDD::MakeFalse(c.b, c.v), c.ifFalse);
  }
  // The answer is the existing node x, so the restriction has nothing to build.
  EXPECT_EQ(NodesMadeBy([&] { EXPECT_EQ(BDD::MakeTrue(andXY, y), x); }), 0);
}

TEST(Derived, Identities) {
  T p = BDD::New(), q = BDD::New();
  // Constants, a variable and inner nodes all go through the same laws, so terminal shortcuts and
  // the general path must agree.
  for (T x : {BDD::True(), BDD::False(), p, BDD::And(p, q), BDD::Xor(p, q)}) {
    EXPECT_EQ(BDD::Implies(x, x), BDD::True());
    EXPECT_EQ(BDD::Equivalent(x, x), BDD::True());
    EXPECT_EQ(BDD::Xor(x, x), BDD::False());
    EXPECT_EQ(BDD::Implies(BDD::False(), x), BDD::True());
    EXPECT_EQ(BDD::Implies(x, BDD::True()), BDD::True());
    EXPECT_EQ(BDD::Xor(x, BDD::False()), x);
    EXPECT_EQ(BDD::Equivalent(x, BDD::True()), x);
    // Against a constant, Xor and Equivalent mirror each other: Xor keeps x with FALSE and negates
    // it with TRUE, Equivalent the reverse.
    EXPECT_EQ(BDD::Xor(x, BDD::True()), BDD::Not(x));
    EXPECT_EQ(BDD::Equivalent(x, BDD::False()), BDD::Not(x));
  }
}

}  // namespace
