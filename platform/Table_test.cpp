/*
 * Checks the hash table through small key modules that differ in how they hash and compare, so
 * that a result shows which rule the table followed. Presence results and out values are checked
 * on fixed keys, then a long random run is compared step by step with a std::map. The last two
 * tests count calls to see whether lookups reach the key module or a subtype's replacements.
 */
#include "Table.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <map>
#include <random>

namespace {

// Integer keys whose module counts its calls, to see that the table goes through it.
struct IntKey {
  using T = int32_t;
  // Shared by all tables with this key and not reset between tests, so the tests compare against a
  // value saved beforehand.
  static inline int hashes = 0;
  static inline int equals = 0;
  static bool Equal(T a, T b) {
    ++equals;
    return a == b;
  }
  static int32_t Hash(T k) {
    ++hashes;
    return k;
  }
};

// Every key hashes alike, so only Equal tells keys apart.
struct CollidingKey {
  using T = int32_t;
  static bool Equal(T a, T b) { return a == b; }
  // One hash puts all keys on a single probe path, where deleted slots must be stepped over to
  // reach later keys.
  static int32_t Hash(T) { return 77; }
};

// Keys equal modulo 10: the table's idea of "the same key" is the module's.
struct Mod10Key {
  using T = int32_t;
  // The remainder keeps the sign, so 3 and 13 are equal but 3 and -7 are not. Hash uses the same
  // remainder, as equal keys must hash alike.
  static bool Equal(T a, T b) { return a % 10 == b % 10; }
  static int32_t Hash(T k) { return k % 10; }
};

struct IntValue {
  using T = int32_t;
};

template <class Key>
std::map<int32_t, int32_t> Contents(const Table::T<Key, IntValue>& tbl) {
  std::map<int32_t, int32_t> seen;
  auto it = tbl.iterate();
  int32_t k = 0, v = 0;
  while (it->next(k, v)) EXPECT_TRUE(seen.emplace(k, v).second) << "key " << k << " twice";
  return seen;
}

TEST(TableTest, GetPutDeleteReportPresenceAndLeaveOutValuesOnAMiss) {
  Table::Default<IntKey, IntValue> tbl;
  tbl.init();
  int32_t v = -1;
  EXPECT_FALSE(tbl.get(5, v));
  EXPECT_FALSE(tbl.delete_(5, v));
  EXPECT_EQ(v, -1);

  EXPECT_FALSE(tbl.put(5, 50));
  EXPECT_FALSE(tbl.put(-5, -50));
  EXPECT_EQ(tbl.size(), 2);
  EXPECT_TRUE(tbl.put(5, 55));  // present: replaced
  EXPECT_EQ(tbl.size(), 2);
  EXPECT_TRUE(tbl.get(5, v));
  EXPECT_EQ(v, 55);

  EXPECT_TRUE(tbl.delete_(5, v));
  EXPECT_EQ(v, 55);
  EXPECT_EQ(tbl.size(), 1);
  v = -1;
  EXPECT_FALSE(tbl.get(5, v));
  EXPECT_FALSE(tbl.delete_(5, v));
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(tbl.get(-5, v));
  EXPECT_EQ(v, -50);
}

// A seeded mix of operations against std::map; iteration gives every entry once.
TEST(TableTest, MatchesAMapAndIteratesEachEntryOnce) {
  Table::Default<CollidingKey, IntValue> colliding;
  Table::Default<IntKey, IntValue> plain;
  // A hint of 4 gives the minimum of 16 slots, where a ninth used slot forces a rebuild; 1000
  // gives 2048 slots.
  colliding.init(4);
  plain.init(1000);
  std::map<int32_t, int32_t> want;
  std::mt19937 rng(3);
  for (int op = 0; op < 2000; ++op) {
    // Only 120 keys, -60 to 59, so that puts and deletes often meet a present key.
    const auto k = static_cast<int32_t>(rng() % 120) - 60;
    const auto v = static_cast<int32_t>(rng());
    const bool present = want.count(k) != 0;
    if (rng() % 3 != 0) {
      ASSERT_EQ(colliding.put(k, v), present);
      ASSERT_EQ(plain.put(k, v), present);
      want[k] = v;
    } else {
      int32_t got1 = 0, got2 = 0;
      ASSERT_EQ(colliding.delete_(k, got1), present);
      ASSERT_EQ(plain.delete_(k, got2), present);
      // want[k] would add a missing key to the map, so it is read only on a hit.
      if (present) {
        ASSERT_EQ(got1, want[k]);
        ASSERT_EQ(got2, want[k]);
        want.erase(k);
      }
    }
    ASSERT_EQ(colliding.size(), static_cast<int32_t>(want.size()));
    ASSERT_EQ(plain.size(), static_cast<int32_t>(want.size()));
    if (op % 100 == 99) {
      ASSERT_EQ(Contents(colliding), want);
      ASSERT_EQ(Contents(plain), want);
    }
  }
  plain.init();
  EXPECT_EQ(plain.size(), 0);
  EXPECT_TRUE(Contents(plain).empty());
}

TEST(TableTest, KeysAreHashedAndComparedByTheKeyModule) {
  Table::Default<Mod10Key, IntValue> tbl;
  tbl.init();
  EXPECT_FALSE(tbl.put(3, 30));
  EXPECT_TRUE(tbl.put(13, 130));  // the same key as 3
  EXPECT_EQ(tbl.size(), 1);
  int32_t v = 0;
  EXPECT_TRUE(tbl.get(23, v));
  EXPECT_EQ(v, 130);
  EXPECT_TRUE(tbl.keyEqual(4, 14));
  EXPECT_EQ(tbl.keyHash(27), 7);

  Table::Default<IntKey, IntValue> counted;
  counted.init();
  for (int32_t k = 0; k < 50; ++k) counted.put(k, k);
  const int hashes = IntKey::hashes, equals = IntKey::equals;
  EXPECT_TRUE(counted.get(17, v));
  // Only growth is asserted, since the number of comparisons depends on the probe path.
  EXPECT_GT(IntKey::hashes, hashes);
  EXPECT_GT(IntKey::equals, equals);
  EXPECT_EQ(counted.keyHash(-9), -9);
}

// keyHash and keyEqual may be replaced, and then the table uses the replacements.
TEST(TableTest, ASubtypeReplacesKeyHashAndKeyEqual) {
  class CaseOfTen : public Table::Default<IntKey, IntValue> {
   public:
    // Keys in the same ten are one key: 41 / 10 and 47 / 10 are both 4, so the second put replaces
    // the first, while 51 falls in group 5.
    bool keyEqual(const int32_t& a, const int32_t& b) const override { return a / 10 == b / 10; }
    int32_t keyHash(const int32_t& k) const override { return k / 10; }
  };
  CaseOfTen tbl;
  tbl.init();
  const int hashes = IntKey::hashes, equals = IntKey::equals;
  EXPECT_FALSE(tbl.put(41, 1));
  EXPECT_TRUE(tbl.put(47, 2));
  EXPECT_FALSE(tbl.put(51, 3));
  EXPECT_EQ(tbl.size(), 2);
  int32_t v = 0;
  EXPECT_TRUE(tbl.get(40, v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(tbl.delete_(59, v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(IntKey::hashes, hashes);  // the module is bypassed
  EXPECT_EQ(IntKey::equals, equals);
}

}  // namespace
