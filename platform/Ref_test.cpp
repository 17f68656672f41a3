#include "Ref.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdint.h>

#include <string>
#include <utility>

#include "Text.h"
#include "test/FatalReport.h"

// A small referent hierarchy: animals, of which dogs are a subtype. The dynamic type comes
// from the object, so an animal pointer that points at a dog narrows to a dog.
namespace zoo {

struct Animal {
  const Ref::Type* type;
  int legs;
};

// Counted, to see that references retain and release in pairs.
inline int liveRefs = 0;
inline void Retain(uintptr_t) { ++liveRefs; }
inline void Release(uintptr_t) { --liveRefs; }

inline constinit const Ref::Type animalType = {"Animal", nullptr, Retain, Release};
inline constinit const Ref::Type dogType = {"Dog", &animalType, Retain, Release};

struct Dog {
  const Animal* animal;
};

}  // namespace zoo

template <>
struct Ref::Traits<const zoo::Animal*> {
  static const Type* Static() { return &zoo::animalType; }
  static const Type* Dynamic(const zoo::Animal* a) { return a == nullptr ? nullptr : a->type; }
  static uintptr_t Pack(const zoo::Animal* a) { return reinterpret_cast<uintptr_t>(a); }
  static const zoo::Animal* Unpack(uintptr_t bits) {
    return reinterpret_cast<const zoo::Animal*>(bits);
  }
};

template <>
struct Ref::Traits<zoo::Dog> {
  static const Type* Static() { return &zoo::dogType; }
  static const Type* Dynamic(zoo::Dog d) { return d.animal == nullptr ? nullptr : &zoo::dogType; }
  static uintptr_t Pack(zoo::Dog d) { return reinterpret_cast<uintptr_t>(d.animal); }
  static zoo::Dog Unpack(uintptr_t bits) { return {reinterpret_cast<const zoo::Animal*>(bits)}; }
};

namespace {

using zoo::Animal;
using zoo::Dog;

const Animal cat{&zoo::animalType, 4};
const Animal rex{&zoo::dogType, 3};

std::string DowncastReportAt(int line) {
  return testsupport::FatalReport("failed downcast of a reference", "platform/Ref_test.cpp", line);
}

TEST(RefTest, HoldsATextAndNarrowsBackToTheSameText) {
  const Text::T text("hello");
  const Ref::T ref(text);
  EXPECT_FALSE(ref.IsNone());
  EXPECT_TRUE(Ref::Narrow<Text::T>(ref).Same(text));
}

TEST(RefTest, NoneNarrowsToNoneOfAnyType) {
  const Ref::T none;
  const Ref::T fromNoneText{Text::T()};
  const Ref::T fromNullAnimal{static_cast<const Animal*>(nullptr)};
  for (const Ref::T* r : {&none, &fromNoneText, &fromNullAnimal}) {
    EXPECT_TRUE(r->IsNone());
    EXPECT_TRUE(Ref::Narrow<Text::T>(*r).IsNone());
    EXPECT_EQ(Ref::Narrow<const Animal*>(*r), nullptr);
    EXPECT_EQ(Ref::Narrow<Dog>(*r).animal, nullptr);
  }
}

TEST(RefTest, NarrowAcceptsTheTypeAndItsSubtypes) {
  EXPECT_EQ(Ref::Narrow<const Animal*>(Ref::T(&cat)), &cat);
  EXPECT_EQ(Ref::Narrow<const Animal*>(Ref::T(Dog{&rex})), &rex);  // dog to animal
  EXPECT_EQ(Ref::Narrow<Dog>(Ref::T(&rex)).animal, &rex);          // dynamically a dog
  EXPECT_EQ(Ref::T(&rex).TypeOf(), &zoo::dogType);
}

TEST(RefDeathTest, NarrowToAnotherTypeIsFatalAndNamesTheCaller) {
  const Ref::T animal(&cat);
  const Ref::T text(Text::T("t"));
  // clang-format off
  EXPECT_EXIT(Ref::Narrow<Dog>(animal), ::testing::KilledBySignal(SIGABRT), DowncastReportAt(__LINE__));
  EXPECT_EXIT(Ref::Narrow<Text::T>(animal), ::testing::KilledBySignal(SIGABRT), DowncastReportAt(__LINE__));
  EXPECT_EXIT(Ref::Narrow<const Animal*>(text), ::testing::KilledBySignal(SIGABRT), DowncastReportAt(__LINE__));
  // clang-format on
}

TEST(RefTest, KeepsATextAliveAfterTheOriginalGoes) {
  Ref::T ref;
  {
    const Text::T original(std::string(40, 'k').c_str());
    ref = Ref::T(original);
  }
  // Texts of the same size now would reuse the memory of a text given back too early.
  const Text::T a(std::string(40, 'a').c_str()), b(std::string(40, 'b').c_str());
  EXPECT_STREQ(Ref::Narrow<Text::T>(ref).Chars(), std::string(40, 'k').c_str());

  const Ref::T copy = ref;
  ref = Ref::T();
  EXPECT_EQ(Ref::Narrow<Text::T>(copy).Length(), 40u);
}

// Every live reference holds exactly one count, whatever copies, moves and assignments
// made it.
TEST(RefTest, CopiesMovesAndAssignmentsRetainAndReleaseInPairs) {
  const int base = zoo::liveRefs;
  {
    Ref::T a(&cat);
    EXPECT_EQ(zoo::liveRefs, base + 1);
    Ref::T b = a;
    EXPECT_EQ(zoo::liveRefs, base + 2);
    Ref::T c = std::move(b);
    EXPECT_TRUE(b.IsNone());  // NOLINT(bugprone-use-after-move): moving leaves none
    EXPECT_EQ(zoo::liveRefs, base + 2);
    c = a;
    EXPECT_EQ(zoo::liveRefs, base + 2);
    c = Ref::T(Dog{&rex});
    EXPECT_EQ(zoo::liveRefs, base + 2);
    c = c;
    EXPECT_EQ(zoo::liveRefs, base + 2);
    c = Ref::T();
    EXPECT_EQ(zoo::liveRefs, base + 1);
    b = std::move(a);
    EXPECT_EQ(zoo::liveRefs, base + 1);
    EXPECT_EQ(Ref::Narrow<const Animal*>(b), &cat);
  }
  EXPECT_EQ(zoo::liveRefs, base);
}

}  // namespace
