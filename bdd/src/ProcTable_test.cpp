#include "ProcTable.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdint.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BDD.h"
#include "BDDTestHooks.h"
#include "BDDTripleHash.h"
#include "Dubrin.h"
#include "ProcTableModel.h"
#include "test/FatalReport.h"

namespace {

using Pair = Dubrin::T;
using Table = BDDTripleHash::Default;

// A key whose hash is whatever the test says, so collisions and negative hashes are cheap.
struct FakeKey {
  struct T {
    int32_t id;
    int32_t hash;
  };
  // The hash takes no part in equality, so a test must give one id the same hash throughout;
  // otherwise the table would look for it on another chain.
  static bool Equal(const T& a, const T& b) { return a.id == b.id; }
  static int32_t Hash(const T& k) { return k.hash; }
};
struct FakeValue {
  using T = int32_t;
};
using FakeTable = ProcTable::Default<FakeKey, FakeValue>;

const std::string kProcTableAssert =
    testsupport::FatalReport("assertion failed", "bdd/src/ProcTable.h");

// Unsigned, so that the sums and shifts of expected hashes wrap modulo 2^32 instead of
// overflowing.
uint32_t Tag(BDD::T a) { return static_cast<uint32_t>(BDD::Hash(a)); }

// An entry as the tests compare it: key, key, value.
using Row = std::array<int64_t, 3>;
// Both overloads give the same shape, so one Drain serves pair keys and fake keys. 64-bit elements
// hold unsigned tags and negative hashes alike without loss.
Row ToRow(const Pair& k, BDD::T v) { return {Tag(k[0]), Tag(k[1]), Tag(v)}; }
Row ToRow(const FakeKey::T& k, int32_t v) { return {k.id, k.hash, v}; }

// Reads the table to its end in iteration order and stops at the first false, since one more next
// would be fatal. Draining is not neutral: the first next makes the bucket array if the table
// still keeps its entries on the single list.
template <class Tbl>
std::vector<Row> Drain(Tbl& tbl) {
  std::vector<Row> rows;
  auto it = tbl.iterate();
  typename Tbl::K k{};
  typename Tbl::V v{};
  while (it->next(k, v)) rows.push_back(ToRow(k, v));
  return rows;
}

std::vector<int32_t> Ids(FakeTable& tbl) {
  std::vector<int32_t> ids;
  for (const Row& r : Drain(tbl)) ids.push_back(static_cast<int32_t>(r[0]));
  return ids;
}

template <class Key, class Value>
using Model = procmodel::Model<Key, Value>;

template <class Key, class Value>
std::vector<Row> Rows(const Model<Key, Value>& model) {
  std::vector<Row> rows;
  for (const auto& [k, v] : model.Entries()) rows.push_back(ToRow(k, v));
  return rows;
}

// A seeded run of puts, deletes and gets, in phases that fill and empty the table so that
// it grows and shrinks through several sizes. With everyOp false the table is iterated
// only now and then, so that its first entries stay on the list that precedes the array.
template <class Key, class Value>
void RunAgainstModel(int32_t hint, int minLog, const std::vector<typename Key::T>& keys,
                     const std::vector<typename Value::T>& values, uint32_t seed, bool everyOp) {
  ProcTable::Default<Key, Value> tbl;
  tbl.init(hint);
  Model<Key, Value> model(hint);
  ASSERT_EQ(model.Figures().log, minLog);
  std::mt19937 rng(seed);
  const uint32_t putPercent[] = {80, 30, 95, 3, 70, 50};
  const int kPhaseOps = 500;
  for (int op = 0; op < kPhaseOps * 6; ++op) {
    SCOPED_TRACE("op " + std::to_string(op));
    const auto& k = keys[rng() % keys.size()];
    const auto& v = values[rng() % values.size()];
    typename Value::T got = values[0], want = values[0];
    ASSERT_EQ(tbl.get(k, got), model.Get(k, want));
    ASSERT_EQ(ToRow(k, got), ToRow(k, want));
    if (rng() % 100 < putPercent[op / kPhaseOps]) {
      ASSERT_EQ(tbl.put(k, v), model.Put(k, v));
    } else {
      got = want = values[0];
      ASSERT_EQ(tbl.delete_(k, got), model.Delete(k, want));
      ASSERT_EQ(ToRow(k, got), ToRow(k, want));
    }
    ASSERT_EQ(tbl.size(), model.Size());
    ASSERT_EQ(tbl.NumBuckets(), model.NumBuckets());
    if (everyOp || op % 50 == 49) {
      ASSERT_EQ(Drain(tbl), Rows(model));
    }
  }
}

// Constants and new variables, and every ordered pair of them as a key.
struct Nodes {
  std::vector<BDD::T> nodes;
  std::vector<Pair> pairs;
  explicit Nodes(int variables) {
    // The constants come first, so nodes[2] is the first variable. With 20 variables there are 22
    // nodes and 484 pairs.
    nodes = {BDD::True(), BDD::False()};
    for (int i = 0; i < variables; ++i) nodes.push_back(BDD::New());
    for (BDD::T a : nodes) {
      for (BDD::T b : nodes) pairs.push_back(Pair{{a, b}});
    }
  }
};

// Some extreme hashes, then random ones, every fourth key sharing its hash with another.
std::vector<FakeKey::T> FakeKeys(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<FakeKey::T> keys = {{0, INT32_MIN}, {1, -1}, {2, INT32_MAX}, {3, 0xFFFF}, {4, 0}};
  for (int i = static_cast<int>(keys.size()); i < n; ++i) {
    // An index of 3 modulo 4 borrows the hash of an earlier key, which puts both in one bucket at
    // every table size. Ids equal the index, so the keys stay distinct.
    int32_t hash = i % 4 == 3 ? keys[rng() % keys.size()].hash : static_cast<int32_t>(rng());
    keys.push_back({i, hash});
  }
  return keys;
}

// ---- Dubrin: the pair key

TEST(DubrinTest, HashAddsTheFirstTagToTheSecondRotated) {
  const BDD::T t = BDD::True(), f = BDD::False();
  const BDD::T a = BDD::New(), b = BDD::New();
  const struct {
    Pair p;
    uint32_t want;
  } cases[] = {
      {{{t, t}}, 0},
      {{{t, f}}, 1u << 16},
      {{{f, t}}, 1},
      {{{f, f}}, (1u << 16) + 1},
      {{{a, b}}, Tag(a) + std::rotl(Tag(b), 16)},  // tags past 2^16 when other tests ran first
      {{{b, a}}, Tag(b) + std::rotl(Tag(a), 16)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dubrin::Hash(c.p), static_cast<int32_t>(c.want)) << Tag(c.p[0]) << "," << Tag(c.p[1]);
    // The tables' inline copy.
    EXPECT_EQ(Dubrin::Module::Hash(c.p), static_cast<int32_t>(c.want));
  }
}

// Tags past 2^16 need the counters moved, which spoils the engine: a child process does
// this and exits 0 when every hash is right.
[[noreturn]] void CheckHighTagHashes() {
  int32_t id = BDD::GetId(BDD::New()) + 1;
  auto withTag = [&id](int32_t tag) {
    BDDTestHooks::SetCounters(tag, id++);
    return BDD::New();
  };
  const BDD::T t2 = withTag(2), t3 = withTag(3), tLow = withTag((1 << 15) + 1),
               tMid = withTag(1 << 15), tOdd = withTag(0x12345678), tMax = withTag(INT32_MAX);
  const struct {
    Pair p;
    int32_t want;
  } cases[] = {
      {{{t2, t3}}, 3 * 65536 + 2},
      {{{t3, t2}}, 2 * 65536 + 3},
      {{{tMax, tLow}}, 65535},  // 2^31 - 1 + 2^31 + 2^16 wraps
      {{{tLow, tMax}}, 0},      // 2^15 + 1 + 2^32 - 2^15 - 1
      {{{BDD::True(), tMid}}, INT32_MIN},
      {{{BDD::True(), tOdd}}, 0x56781234},
  };
  bool ok = BDD::Hash(tMax) == INT32_MAX;
  for (const auto& c : cases) {
    if (Dubrin::Hash(c.p) != c.want || Dubrin::Module::Hash(c.p) != c.want) {
      std::fprintf(stderr, "Hash(%u,%u) = %d, inline %d, want %d\n", Tag(c.p[0]), Tag(c.p[1]),
                   Dubrin::Hash(c.p), Dubrin::Module::Hash(c.p), c.want);
      ok = false;
    }
  }
  std::fflush(stderr);
  std::_Exit(ok ? 0 : 1);
}

TEST(DubrinDeathTest, HashRotatesHighTagsAndWrapsModulo2To32) {
  EXPECT_EXIT(CheckHighTagHashes(), ::testing::ExitedWithCode(0), "");
}

TEST(DubrinTest, EqualIsOrderedElementwiseIdentity) {
  const BDD::T t = BDD::True(), f = BDD::False();
  const BDD::T a = BDD::New(), b = BDD::New();
  const struct {
    Pair x, y;
    bool want;
  } cases[] = {
      {{{a, b}}, {{a, b}}, true},  {{{a, b}}, {{b, a}}, false}, {{{a, a}}, {{a, a}}, true},
      {{{a, b}}, {{a, a}}, false}, {{{a, b}}, {{b, b}}, false}, {{{t, f}}, {{f, t}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dubrin::Equal(c.x, c.y), c.want);
    EXPECT_EQ(Dubrin::Module::Equal(c.x, c.y), c.want);
  }
  const Pair p{{a, b}};
  const Pair copy = p;
  EXPECT_TRUE(Dubrin::Equal(copy, p));
}

// ---- Sizing

TEST(ProcTableTest, InitSizesTheTableFromTheHint) {
  // Hint 6 asks for 6 / 0.4 = 15 buckets and gets the minimum of 16; hint 7 asks for 17.5, rounded
  // up to 18, and gets 32. The minimum for 32 buckets is 6.4 rounded to 6, for 64 it is 12.8
  // rounded to 13. The largest hint is cut off at 2^30 buckets.
  const struct {
    int32_t hint;
    int32_t buckets, maxEntries, minEntries;
  } cases[] = {
      {0, 16, 8, 3},
      {6, 16, 8, 3},
      {7, 32, 16, 6},
      {12, 32, 16, 6},
      {13, 64, 32, 13},
      {25, 64, 32, 13},
      {26, 128, 64, 26},
      {51, 128, 64, 26},
      {52, 256, 128, 51},
      {64, 256, 128, 51},
      {102, 256, 128, 51},
      {103, 512, 256, 102},
      {128, 512, 256, 102},
      {204, 512, 256, 102},
      {205, 1024, 512, 205},
      {409, 1024, 512, 205},
      // The quotient rounds to 2^25 in single precision; the double would be just above.
      {13421773, 1 << 25, 1 << 24, 6710887},
      {13421774, 1 << 26, 1 << 25, 13421774},
      {INT32_MAX, 1 << 30, 1 << 29, 214748368},
  };
  for (const auto& c : cases) {
    Table tbl;
    tbl.init(c.hint);
    EXPECT_EQ(tbl.NumBuckets(), c.buckets) << "hint " << c.hint;
    EXPECT_EQ(tbl.MaxEntries(), c.maxEntries) << "hint " << c.hint;
    EXPECT_EQ(tbl.MinEntries(), c.minEntries) << "hint " << c.hint;
    EXPECT_EQ(tbl.size(), 0);
  }
  for (int32_t hint = 0; hint <= 6; ++hint) {
    Table tbl;
    EXPECT_EQ(tbl.init(hint).NumBuckets(), 16) << "hint " << hint;
  }
}

// The pair (TRUE, TRUE) has hash 0 and so bucket 0 at every size.
TEST(ProcTableTest, ThePairTrueFalseFallsInItsFibonacciBucket) {
  const Pair zero{{BDD::True(), BDD::True()}};
  // Its hash is 65536, and the product with the multiplier is 0x79B90000 modulo 2^32. The top 9, 8
  // and 4 bits of that are 243, 121 and 7.
  const Pair tf{{BDD::True(), BDD::False()}};
  const struct {
    int32_t hint, buckets;
    uint32_t bucket;
  } cases[] = {{128, 512, 243}, {64, 256, 121}, {0, 16, 7}};
  for (const auto& c : cases) {
    Table tbl;
    tbl.init(c.hint);
    ASSERT_EQ(tbl.NumBuckets(), c.buckets);
    EXPECT_EQ(tbl.BucketOf(zero), 0u);
    EXPECT_EQ(tbl.BucketOf(tf), c.bucket) << c.buckets << " buckets";
  }
}

// ---- get, put, delete_, growth and shrinking

TEST(ProcTableTest, MissesLeaveTheOutValueAndHitsReplaceOrYield) {
  const Nodes n(4);
  // The sentinel is never put into the table, so finding it in v proves that a miss wrote nothing.
  const BDD::T x = n.nodes[2], y = n.nodes[3], sentinel = n.nodes[5];
  const Pair k1{{x, y}}, k2{{y, x}};
  Table tbl;
  tbl.init(0);
  BDD::T v = sentinel;
  EXPECT_FALSE(tbl.get(k1, v));
  EXPECT_FALSE(tbl.delete_(k1, v));
  EXPECT_EQ(v, sentinel);

  EXPECT_FALSE(tbl.put(k1, x));
  EXPECT_FALSE(tbl.get(k2, v));  // the reversed pair is another key
  EXPECT_EQ(v, sentinel);
  EXPECT_TRUE(tbl.put(k1, y));
  EXPECT_EQ(tbl.size(), 1);
  EXPECT_TRUE(tbl.get(k1, v));
  EXPECT_EQ(v, y);

  v = sentinel;
  EXPECT_TRUE(tbl.delete_(k1, v));
  EXPECT_EQ(v, y);
  EXPECT_EQ(tbl.size(), 0);
  v = sentinel;
  EXPECT_FALSE(tbl.get(k1, v));
  EXPECT_FALSE(tbl.delete_(k1, v));
  EXPECT_EQ(v, sentinel);
}

TEST(ProcTableTest, GrowsPastMaxEntriesAndShrinksBelowMinEntriesButNotUnderItsInitSize) {
  const Nodes n(20);  // 484 pairs
  const BDD::T val = n.nodes[2];
  Table tbl;
  // Hint 128 gives 512 buckets, which hold up to 256 entries before doubling.
  tbl.init(128);
  for (int i = 0; i < 256; ++i) ASSERT_FALSE(tbl.put(n.pairs[i], val));
  EXPECT_EQ(tbl.NumBuckets(), 512);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(tbl.put(n.pairs[i], n.nodes[3]));  // present: no growth
  EXPECT_EQ(tbl.size(), 256);
  EXPECT_EQ(tbl.NumBuckets(), 512);

  // The 257th entry is the first above the limit.
  EXPECT_FALSE(tbl.put(n.pairs[256], val));
  EXPECT_EQ(tbl.size(), 257);
  EXPECT_EQ(tbl.NumBuckets(), 1024);
  EXPECT_EQ(tbl.MaxEntries(), 512);
  EXPECT_EQ(tbl.MinEntries(), 205);

  BDD::T v;
  int next = 0;
  while (tbl.size() > 205) ASSERT_TRUE(tbl.delete_(n.pairs[next++], v));
  EXPECT_EQ(tbl.NumBuckets(), 1024);
  // At 205 entries the table was exactly at its minimum and stayed; 204 is below it and halves the
  // buckets.
  ASSERT_TRUE(tbl.delete_(n.pairs[next++], v));
  EXPECT_EQ(tbl.size(), 204);
  EXPECT_EQ(tbl.NumBuckets(), 512);
  EXPECT_EQ(tbl.MinEntries(), 102);

  while (next <= 256) ASSERT_TRUE(tbl.delete_(n.pairs[next++], v));
  EXPECT_EQ(tbl.size(), 0);
  // Zero entries is far below the minimum of 102, but 512 is the size init gave, and the table
  // does not shrink under it.
  EXPECT_EQ(tbl.NumBuckets(), 512);
  EXPECT_TRUE(Drain(tbl).empty());
}

TEST(ProcTableTest, InitEmptiesAUsedTable) {
  const Nodes n(6);
  Table tbl;
  tbl.init(0);
  // Eight nodes make 64 pairs, which take the table from 16 to 128 buckets, so the second init has
  // chains and a larger array to give back.
  for (const Pair& p : n.pairs) tbl.put(p, p[0]);
  ASSERT_GT(tbl.NumBuckets(), 16);
  tbl.init(0);
  EXPECT_EQ(tbl.size(), 0);
  EXPECT_EQ(tbl.NumBuckets(), 16);
  EXPECT_TRUE(Drain(tbl).empty());
  BDD::T v;
  EXPECT_FALSE(tbl.get(n.pairs[0], v));
  EXPECT_FALSE(tbl.put(n.pairs[0], n.nodes[0]));
  EXPECT_EQ(tbl.size(), 1);
}

// ---- Iteration

TEST(ProcTableDeathTest, NextAfterTheEndIsFatal) {
  FakeTable empty;
  empty.init(0);
  FakeKey::T k{-7, -7};
  int32_t v = -7;
  auto it = empty.iterate();
  EXPECT_FALSE(it->next(k, v));
  EXPECT_EQ(k.id, -7);
  EXPECT_EQ(v, -7);
  // The statement runs in a child process, so the abort leaves this test and its iterator as they
  // were.
  EXPECT_EXIT(it->next(k, v), ::testing::KilledBySignal(SIGABRT), kProcTableAssert);

  FakeTable one;
  one.init(0);
  one.put({1, 1}, 10);
  auto it1 = one.iterate();
  EXPECT_TRUE(it1->next(k, v));
  EXPECT_FALSE(it1->next(k, v));
  EXPECT_EXIT(it1->next(k, v), ::testing::KilledBySignal(SIGABRT), kProcTableAssert);
}

// The engine enters an absent key where Find's walk ended; any change in between may have
// moved or filled that place.
TEST(ProcTableDeathTest, AChangeBetweenFindAndEnterIsFatal) {
  if (!FakeTable::kChecksProbes) GTEST_SKIP() << "checked in debug and sanitizer builds only";
  const FakeKey::T k{1, 5};
  const struct {
    const char* name;
    void (*change)(FakeTable& tbl);
  } cases[] = {
      {"a put of a new key",
       [](FakeTable& tbl) {
         tbl.put({2, 5}, 20);
       }},
      {"a put of a present key",
       [](FakeTable& tbl) {
         tbl.put({3, 5}, 31);
       }},
      {"a delete",
       [](FakeTable& tbl) {
         int32_t v;
         tbl.delete_({3, 5}, v);
       }},
      {"init", [](FakeTable& tbl) { tbl.init(0); }},
  };
  for (const auto& c : cases) {
    FakeTable tbl;
    tbl.init(0);
    tbl.put({3, 5}, 30);
    const auto probe = tbl.Find(k);
    ASSERT_FALSE(probe.found);
    int32_t v;
    EXPECT_FALSE(tbl.get({2, 5}, v));  // reading changes nothing
    c.change(tbl);
    EXPECT_EXIT(tbl.Enter(probe.head, k, 10), ::testing::KilledBySignal(SIGABRT), kProcTableAssert)
        << c.name;
  }
  FakeTable tbl;
  tbl.init(0);
  const auto probe = tbl.Find(k);
  int32_t v;
  EXPECT_FALSE(tbl.get(k, v));
  tbl.Enter(probe.head, k, 10);
  EXPECT_TRUE(tbl.get(k, v));
  EXPECT_EQ(v, 10);
}

TEST(ProcTableDeathTest, Log2OfZeroIsFatal) {
  EXPECT_EXIT(ProcTable::Log_2(0), ::testing::KilledBySignal(SIGABRT), kProcTableAssert);
}

// Keys with one hash share a bucket at every size: newest first in a chain, and the
// doubling relinks that chain from its head, so they come out oldest first after it.
TEST(ProcTableTest, GrowthReversesTheKeysThatStayTogether) {
  for (bool iterateBeforeGrowth : {true, false}) {
    SCOPED_TRACE(iterateBeforeGrowth ? "iterated before the array" : "not iterated before");
    FakeTable tbl;
    tbl.init(0);
    for (int32_t id : {1, 2, 3}) tbl.put({id, 12345}, id);
    for (int32_t id = 4; id <= 8; ++id) tbl.put({id, id * 1000003}, id);
    ASSERT_EQ(tbl.NumBuckets(), 16);
    if (iterateBeforeGrowth) {
      std::vector<int32_t> ids = Ids(tbl);
      auto at = std::find(ids.begin(), ids.end(), 3);
      ASSERT_LE(at + 3, ids.end());
      EXPECT_EQ(std::vector<int32_t>(at, at + 3), (std::vector<int32_t>{3, 2, 1}));
    }
    tbl.put({9, 9 * 1000003}, 9);
    ASSERT_EQ(tbl.NumBuckets(), 32);
    std::vector<int32_t> ids = Ids(tbl);
    auto at = std::find(ids.begin(), ids.end(), 1);
    ASSERT_LE(at + 3, ids.end());
    EXPECT_EQ(std::vector<int32_t>(at, at + 3), (std::vector<int32_t>{1, 2, 3}));
  }
}

// The array is made at the put of the ninth entry; its chains must still be newest first.
TEST(ProcTableTest, TheListBeforeTheArrayKeepsChainsNewestFirst) {
  FakeTable tbl;
  tbl.init(128);
  for (int32_t id = 1; id <= 12; ++id) tbl.put({id, -424242}, id);
  // With room for 256 entries nothing is rehashed, so the order checked next comes only from the
  // move off the first list. One hash for all keys puts all twelve in a single chain.
  ASSERT_EQ(tbl.NumBuckets(), 512);
  EXPECT_EQ(Ids(tbl), (std::vector<int32_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

// ---- Iteration while the table changes

using FakeModel = Model<FakeKey, FakeValue>;

// The key of id abc (a bucket of 16, a hash b among those of that bucket, c to tell keys
// apart): the keys of one ab share their hash, so they stay together at every size.
FakeKey::T KeyOf(int32_t id) {
  const uint32_t bucket = static_cast<uint32_t>(id / 100);
  int n = id / 10 % 10;
  for (int32_t h = 0;; ++h) {
    if (FakeModel::Bucket({0, h}, 4) == bucket && n-- == 0) return {id, h};
  }
}

// A table and its model, each with its iterators, changed and stepped together.
template <class Key, class Value>
struct Twin {
  using Tbl = ProcTable::Default<Key, Value>;
  struct Iter {
    std::unique_ptr<ProcTable::Iterator<Key, Value>> it;
    typename Model<Key, Value>::Iterator model;
  };

  // blank: a value that the out values of a miss keep.
  Twin(int32_t hint, const typename Value::T& blank) : model(hint), blank(blank) { tbl.init(hint); }
  void Init(int32_t hint) {
    tbl.init(hint);
    model.Init(hint);
  }
  void Put(const typename Key::T& k, const typename Value::T& v) {
    ASSERT_EQ(tbl.put(k, v), model.Put(k, v));
  }
  void Delete(const typename Key::T& k) {
    typename Value::T got = blank, want = blank;
    ASSERT_EQ(tbl.delete_(k, got), model.Delete(k, want));
    ASSERT_EQ(ToRow(k, got), ToRow(k, want));
  }
  void Open() { iters.push_back({tbl.iterate(), {}}); }
  // Steps iterator i as its model does; an exhausted one is dropped. The row handed out, or
  // an empty one at the end.
  std::vector<Row> Next(size_t i) {
    typename Key::T k{}, mk{};
    typename Value::T v{}, mv{};
    const bool got = iters[i].it->next(k, v);
    const bool want = model.Next(iters[i].model, mk, mv);
    EXPECT_EQ(got, want);
    if (!got || !want) {
      iters.erase(iters.begin() + static_cast<std::ptrdiff_t>(i));
      return {};
    }
    EXPECT_EQ(ToRow(k, v), ToRow(mk, mv));
    return {ToRow(k, v)};
  }
  void Check() {
    ASSERT_EQ(tbl.size(), model.Size());
    ASSERT_EQ(tbl.NumBuckets(), model.NumBuckets());
  }

  Tbl tbl;
  Model<Key, Value> model;
  typename Value::T blank;
  std::vector<Iter> iters;
};

// A program of steps, each an operation and a number: p put, d delete, o put into another
// table of the instance, i init(0), n next (the id it hands out, 0 for the end), s next that
// many times, as the model says.
//
// It runs one iterator over a table made by init(0), every step checked against the model.
void RunSteps(const std::string& steps) {
  Twin<FakeKey, FakeValue> twin(0, -1);
  FakeTable other;
  other.init(0);
  twin.Open();
  std::istringstream in(steps);
  char op;
  int32_t id;
  for (int i = 0; in >> op >> id; ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + ": " + op + std::to_string(id));
    switch (op) {
      case 'p':
        twin.Put(KeyOf(id), id);
        break;
      case 'd':
        twin.Delete(KeyOf(id));
        break;
      case 'o':
        other.put(KeyOf(id), id);
        break;
      case 'i':
        twin.Init(0);
        break;
      case 's':
        for (int32_t n = 0; n < id; ++n) {
          ASSERT_FALSE(twin.iters.empty());
          twin.Next(0);
        }
        break;
      default: {
        ASSERT_FALSE(twin.iters.empty());
        const std::vector<Row> row = twin.Next(0);
        EXPECT_EQ(row.empty() ? 0 : row[0][0], id);
      }
    }
    twin.Check();
  }
  EXPECT_TRUE(twin.iters.empty()) << "not at the end";
}

TEST(ProcTableTest, AnIteratorWalksTheChainsAsTheyAreAtEachStep) {
  const struct {
    const char* name;
    const char* steps;
  } cases[] = {
      {"the entry next in line is deleted: it still comes, then what followed it",
       "p500 p501 p502 n502 d501 n501 n500 n0"},
      {"another table of the instance takes an entry meanwhile: not the deleted one",
       "p500 p501 p502 n502 d501 o700 o701 n501 n500 n0"},
      {"a put behind the iterator is not seen, one ahead is",
       "p500 p501 n501 p502 p900 p100 n500 n900 n0"},
      // 500-502 share a hash: the growth reverses them, and the iterator, inside their chain
      // at 501, goes on to 502. The chain comes again from the array's bucket 10 or 11.
      {"a growth while inside a chain",
       "p500 p501 p502 p100 p900 n100 n502 p200 p300 p400 p600 n501 n502 n300 n400 n500 n501 n502 "
       "n600 n900 n0"},
      {"init while inside a chain: the old chain ends the walk",
       "p500 p501 p502 p900 n502 i0 p503 p901 n501 n500 n901 n0"},
      // 17 keys make 64 buckets; 12 deletes leave 5 and 16 buckets, fewer than the iterator
      // has passed.
      {"deletes shrink the array below the bucket the iterator has reached",
       "p0 p10 p100 p110 p200 p210 p300 p310 p400 p410 p500 p510 p600 p610 p700 p710 p1500 s16 d0 "
       "d10 d100 d110 d200 d210 d300 d310 d400 d410 d500 d510 n0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunSteps(c.steps);
  }
}

// Seeded runs of puts, deletes, inits and iterators opened, stepped and dropped, on two
// tables of one instance, every step checked against the model: the phases fill and empty
// the tables, so that they grow and shrink under the iterators.
template <class Key, class Value>
void RunIteratorsAgainstModel(const std::vector<typename Key::T>& keys,
                              const std::vector<typename Value::T>& values, uint32_t seed) {
  std::mt19937 rng(seed);
  Twin<Key, Value> twins[2] = {{0, values[0]}, {40, values[0]}};
  const uint32_t putPercent[] = {85, 70, 15, 60, 5, 90, 30};
  const int kPhaseOps = 600;
  for (int op = 0; op < kPhaseOps * 7; ++op) {
    SCOPED_TRACE("op " + std::to_string(op));
    Twin<Key, Value>& t = twins[rng() % 2];
    const uint32_t r = rng() % 100;
    if (r < 5) {
      // The key that an iterator hands out next, deleted before it does.
      if (t.iters.empty()) continue;
      const auto* e = t.model.Ahead(t.iters[rng() % t.iters.size()].model);
      if (e != nullptr) t.Delete(e->key);
    } else if (r < 45) {
      const auto& k = keys[rng() % keys.size()];
      if (rng() % 100 < putPercent[op / kPhaseOps]) {
        t.Put(k, values[rng() % values.size()]);
      } else {
        t.Delete(k);
      }
    } else if (r < 90) {
      if (t.iters.empty()) t.Open();
      t.Next(rng() % t.iters.size());
    } else if (r < 96) {
      if (t.iters.size() < 4) t.Open();
    } else if (r < 99) {
      if (!t.iters.empty()) t.iters.erase(t.iters.begin() + rng() % t.iters.size());
    } else {
      t.Init(rng() % 2 == 0 ? 0 : 40);
    }
    t.Check();
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(ProcTableTest, IteratorsUnderChangeMatchTheModel) {
  {
    SCOPED_TRACE("pairs");
    const Nodes n(12);
    RunIteratorsAgainstModel<Dubrin::Module, BDD::Module>(n.pairs, n.nodes, 5);
  }
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("fake keys, seed " + std::to_string(seed));
    const std::vector<FakeKey::T> keys = FakeKeys(120, seed);
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 20; ++i) values.push_back(i * 3 - 10);
    RunIteratorsAgainstModel<FakeKey, FakeValue>(keys, values, seed);
  }
}

struct ModelCase {
  int32_t hint;
  int minLog;
  bool everyOp;
};
// Each size runs twice: iterating after every operation has the array made at the start, while
// iterating rarely leaves the first puts on the single list.
const ModelCase kModelCases[] = {{0, 4, true}, {0, 4, false}, {128, 9, true}, {128, 9, false}};

TEST(ProcTableTest, PairTableMatchesTheModel) {
  const Nodes n(20);
  for (const ModelCase& c : kModelCases) {
    SCOPED_TRACE("hint " + std::to_string(c.hint) + (c.everyOp ? ", iterated every op" : ""));
    RunAgainstModel<Dubrin::Module, BDD::Module>(c.hint, c.minLog, n.pairs, n.nodes, 20240601,
                                                 c.everyOp);
  }
}

TEST(ProcTableTest, FakeKeyTableMatchesTheModel) {
  const std::vector<FakeKey::T> keys = FakeKeys(450, 7);
  std::vector<int32_t> values;
  // The values are distinct and run from -100 to 243, so a value returned for the wrong key is
  // likely to show.
  for (int32_t i = 0; i < 50; ++i) values.push_back(i * 7 - 100);
  for (const ModelCase& c : kModelCases) {
    SCOPED_TRACE("hint " + std::to_string(c.hint) + (c.everyOp ? ", iterated every op" : ""));
    RunAgainstModel<FakeKey, FakeValue>(c.hint, c.minLog, keys, values, 99, c.everyOp);
  }
}

}  // namespace
