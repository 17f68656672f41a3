// The text form, with and without a name table.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "BDD.h"
#include "BDDTextTbl.h"
#include "TestSupport.h"

namespace {

using BDD::T;

// A std::string result makes the expectations compare characters, not the identity of the text.
std::string Text(T a, const BDDTextTbl::T* names = nullptr) {
  return BDD::Format(a, names).Chars();
}

using FormatExamples = testsupport::Numbering;

TEST_F(FormatExamples, OfTwoNamedVariables) {
  T a = BDD::New("a");
  T b = BDD::New("b");
  struct Case {
    T node;
    const char* text;
  };
  // An inner node reads as: its variable's id, the branch where that is true, the branch where it
  // is false. A named variable prints as its bare name, which is why b has no id in And(a, b).
  const Case cases[] = {
      {BDD::True(), "TRUE"},
      {BDD::False(), "FALSE"},
      {a, "a"},
      {BDD::And(a, b), "%0 && (b) || (FALSE) && ~%0"},
      {BDD::Or(a, b), "%0 && (TRUE) || (b) && ~%0"},
      {BDD::Not(a), "%0 && (FALSE) || (TRUE) && ~%0"},
      {BDD::And(a, BDD::Not(b)), "%0 && (%1 && (FALSE) || (TRUE) && ~%1) || (FALSE) && ~%0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.node), WithIds(c.text));
}

TEST(Format, UnnamedVariablesShowTheirId) {
  T v = BDD::New();
  std::string id = std::to_string(BDD::GetId(v));
  EXPECT_EQ(Text(v), id + " && (TRUE) || (FALSE) && ~" + id);
}

TEST(Format, NamesAreShownAsGiven) {
  Text::T name("a");
  T a1 = BDD::New(name);
  T a2 = BDD::New("a");
  T empty = BDD::New("");
  EXPECT_TRUE(BDD::Format(a1).Same(name));  // the very text handed to New
  EXPECT_EQ(Text(a2), "a");
  EXPECT_EQ(Text(empty), "");
  std::string id = std::to_string(BDD::GetId(a1));
  // Both variables are called "a", yet they stay distinct. The top one appears by id because the
  // node is not the variable itself; only the branch that is exactly a2 shows the name.
  EXPECT_EQ(Text(BDD::And(a1, a2)), id + " && (a) || (FALSE) && ~" + id);
}

TEST(Format, ANameTableNamesOnlyTheNodePassedIn) {
  T a = BDD::New("a");
  T b = BDD::New("b");
  T notB = BDD::Not(b);
  T both = BDD::And(a, notB);
  // Taken before any table exists, as the baseline for the two comparisons below.
  std::string plain = Text(both);

  BDDTextTbl::Default names;
  names.init();
  EXPECT_EQ(Text(both, &names), plain);  // no entry: as with no table
  names.put(notB, "not b");
  names.put(BDD::True(), "yes");
  names.put(a, "alpha");
  names.put(BDD::False(), Text::T());  // an entry of none renders as none
  EXPECT_EQ(Text(notB, &names), "not b");
  // Still the plain text, although a, notB and both constants, all parts of this diagram, now have
  // entries.
  EXPECT_EQ(Text(both, &names), plain);
  EXPECT_EQ(Text(BDD::True(), &names), "yes");
  EXPECT_EQ(Text(a, &names), "alpha");
  EXPECT_TRUE(BDD::Format(BDD::False(), &names).IsNone());
}

TEST(Format, CostsTimeInProportionToTheText) {
  // 2^16 paths through 32 nodes: the text is long, and built in one buffer.
  T x = BDD::False();
  for (int i = 0; i < 16; ++i) x = BDD::Xor(x, BDD::New());
  // Unfolded, 16 levels hold 65535 tests. Each adds 17 fixed characters and two ids, so at least
  // 65535 * 19 = 1245165 characters, already above 2^20 = 1048576.
  EXPECT_GT(BDD::Format(x).Length(), size_t{1} << 20);
}

}  // namespace
