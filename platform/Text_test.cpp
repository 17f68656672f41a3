/*
 * Checks texts through their public calls: none against empty, comparison, joining, formatting of
 * integers and booleans, embedded NULs and sharing. Contents are compared by characters and
 * length, mostly through Str, while Same tells whether two values share one text object.
 */
#include "Text.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// Passes the length, so characters after an embedded NUL take part in comparisons and failure
// messages.
std::string Str(const Text::T& t) { return std::string(t.Chars(), t.Length()); }

TEST(TextTest, NoneIsNotTheEmptyText) {
  const Text::T none;
  const Text::T empty("");
  EXPECT_TRUE(none.IsNone());
  EXPECT_FALSE(empty.IsNone());
  EXPECT_EQ(none.Length(), 0u);
  EXPECT_STREQ(none.Chars(), "");
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_STREQ(empty.Chars(), "");
  EXPECT_TRUE(Text::Equal(none, Text::T()));
  EXPECT_FALSE(Text::Equal(none, empty));
  EXPECT_FALSE(Text::Equal(empty, none));
  EXPECT_TRUE(Text::Equal(empty, Text::T("")));
}

TEST(TextTest, EqualComparesEveryCharacterAndTheLength) {
  // Rows with a NUL inside give the length, because the constructor from a plain literal measures
  // with strlen and would keep only the "a" of "a\0b".
  const struct {
    Text::T a, b;
    bool want;
  } cases[] = {
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {Text::T("a\0b", 3), Text::T("a\0b", 3), true},
      {Text::T("a\0b", 3), Text::T("a\0c", 3), false},  // differs only after the NUL
      {Text::T("a\0b", 3), "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::Equal(c.a, c.b), c.want) << Str(c.a) << " / " << Str(c.b);
  }
}

TEST(TextTest, CatJoinsAndTreatsNoneAsEmpty) {
  const Text::T none;
  const struct {
    Text::T a, b;
    std::string want;
  } cases[] = {
      {"foo", "bar", "foobar"},
      {none, "bar", "bar"},
      {"foo", none, "foo"},
      {none, none, ""},
      {"", "", ""},
      {Text::T("a\0", 2), Text::T("\0b", 2), std::string("a\0\0b", 4)},
  };
  for (const auto& c : cases) {
    const Text::T t = Text::Cat(c.a, c.b);
    // Even none joined to none makes a real, empty text.
    EXPECT_FALSE(t.IsNone());
    EXPECT_EQ(Str(t), c.want);
    EXPECT_EQ(t.Chars()[t.Length()], '\0');
  }
}

TEST(TextTest, FromIntAndFromBool) {
  // INT32_MIN is the edge case here: it has no positive counterpart in int32_t, so negating it
  // before formatting would overflow.
  const struct {
    int32_t i;
    const char* want;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-1, "-1"},
               {-42, "-42"},
               {INT32_MAX, "2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(Str(Text::FromInt(c.i)), c.want);
  EXPECT_EQ(Str(Text::FromBool(true)), "TRUE");
  EXPECT_EQ(Str(Text::FromBool(false)), "FALSE");
}

TEST(TextTest, EmbeddedNulsAreKept) {
  // The array has no terminator, so the NUL expected at index 5 must come from the text itself.
  const char raw[] = {'x', '\0', 'y', '\0', 'z'};
  const Text::T t(raw, sizeof raw);
  EXPECT_EQ(t.Length(), sizeof raw);
  EXPECT_EQ(std::memcmp(t.Chars(), raw, sizeof raw), 0);
  EXPECT_EQ(t.Chars()[sizeof raw], '\0');
  const Text::T prefix(raw, 3);  // only the first characters of the buffer
  EXPECT_EQ(Str(prefix), std::string("x\0y", 3));
}

// Texts are shared, not copied; the text lives while any copy does.
TEST(TextTest, CopiesShareTheTextAndKeepItAlive) {
  Text::T copy;
  {
    const Text::T original("shared");
    copy = original;
    EXPECT_TRUE(copy.Same(original));
    const Text::T constructed(original);
    EXPECT_TRUE(constructed.Same(original));
  }
  // Texts of the same size now would reuse the memory of a text given back too early.
  const Text::T other1("SHARED"), other2("sHaReD");
  EXPECT_EQ(Str(copy), "shared");
  EXPECT_FALSE(copy.Same(other1));

  // Each construction from characters makes its own block; equal contents are not merged.
  EXPECT_FALSE(Text::T("abc").Same(Text::T("abc")));  // equal, but two texts
  EXPECT_TRUE(Text::T().Same(Text::T()));
  EXPECT_FALSE(Text::T().Same(Text::T("")));

  Text::T moved = std::move(copy);
  EXPECT_TRUE(copy.IsNone());  // NOLINT(bugprone-use-after-move): moving leaves none
  EXPECT_EQ(Str(moved), "shared");
  // Both assignments through alias are self-assignments. At this point moved is the only owner, so
  // giving up its count before taking it again would free the text, and a self-move that cleared
  // its source would leave none.
  Text::T& alias = moved;
  moved = alias;
  moved = std::move(alias);
  EXPECT_EQ(Str(moved), "shared");
}

}  // namespace
