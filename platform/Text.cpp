/*
 * Keeps each text in one malloc block that holds its reference count, length and characters, with
 * a null rep_ standing for none. Access::Make allocates the block with a count of 1, and Retain
 * and Release then track the copies until the last one frees it. The Ref functions at the end
 * carry the same pointer as a plain integer, so generic code can share that count.
 */
#include "Text.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RT.h"

namespace Text {

struct T::Rep {
  uint32_t refs;
  size_t length;
  char chars[1];  // length characters and a NUL
};

struct Access {
  // A text of length characters, to be filled in by the caller.
  static T Make(size_t length, char** chars) {
    // The extra 1 is for the NUL. With chars at offset 16, kHead is 17 and a 5-character text
    // takes 22 bytes.
    constexpr size_t kHead = offsetof(T::Rep, chars) + 1;
    void* mem = length <= SIZE_MAX - kHead ? std::malloc(kHead + length) : nullptr;
    RT_CHECK(mem != nullptr, "out of memory");
    auto* rep = static_cast<T::Rep*>(mem);
    rep->refs = 1;
    rep->length = length;
    rep->chars[length] = '\0';
    *chars = rep->chars;
    return T(rep);
  }
  static T::Rep* FromBits(uintptr_t bits) noexcept { return reinterpret_cast<T::Rep*>(bits); }
  static void Retain(T::Rep* rep) noexcept {
    if (rep != nullptr) __atomic_add_fetch(&rep->refs, 1, __ATOMIC_RELAXED);
  }
  static void Release(T::Rep* rep) noexcept {
    // Acquire-release makes other threads' last uses of the block happen before the free.
    if (rep != nullptr && __atomic_sub_fetch(&rep->refs, 1, __ATOMIC_ACQ_REL) == 0) std::free(rep);
  }
};

T::T(const char* chars) : T(chars, std::strlen(chars)) {}

T::T(const char* chars, size_t length) {
  char* dst;
  *this = Access::Make(length, &dst);
  std::memcpy(dst, chars, length);
}

T::T(const T& other) noexcept : rep_(other.rep_) { Access::Retain(rep_); }

// Retained before released: assigning a text to itself keeps it.
T& T::operator=(const T& other) noexcept {  // NOLINT(bugprone-unhandled-self-assignment)
  Access::Retain(other.rep_);
  Access::Release(rep_);
  rep_ = other.rep_;
  return *this;
}

T& T::operator=(T&& other) noexcept {
  // Without this test, moving a text onto itself would release it and leave none.
  if (this != &other) {
    Access::Release(rep_);
    rep_ = other.rep_;
    other.rep_ = nullptr;
  }
  return *this;
}

T::~T() { Access::Release(rep_); }

size_t T::Length() const noexcept { return rep_ == nullptr ? 0 : rep_->length; }

const char* T::Chars() const noexcept { return rep_ == nullptr ? "" : rep_->chars; }

T Cat(const T& a, const T& b) {
  char* dst;
  // Make sees only the sum, so a wrapped one would pass there and the copies would overrun a small
  // block.
  RT_CHECK(a.Length() <= SIZE_MAX - b.Length(), "out of memory");
  T result = Access::Make(a.Length() + b.Length(), &dst);
  std::memcpy(dst, a.Chars(), a.Length());
  std::memcpy(dst + a.Length(), b.Chars(), b.Length());
  return result;
}

bool Equal(const T& a, const T& b) noexcept {
  // None and the empty text both have length 0, so only this line tells them apart.
  if (a.IsNone() || b.IsNone()) return a.IsNone() && b.IsNone();
  return a.Length() == b.Length() && std::memcmp(a.Chars(), b.Chars(), a.Length()) == 0;
}

T FromInt(int32_t i) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot fail.
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  return T(buf, static_cast<size_t>(end - buf));
}

T FromBool(bool b) { return b ? T("TRUE") : T("FALSE"); }

}  // namespace Text

#include "Ref.h"

namespace Ref {
namespace {

void RetainText(uintptr_t bits) { Text::Access::Retain(Text::Access::FromBits(bits)); }
void ReleaseText(uintptr_t bits) { Text::Access::Release(Text::Access::FromBits(bits)); }

constinit const Type textType = {"TEXT", nullptr, RetainText, ReleaseText};

}  // namespace

const Type* Traits<Text::T>::Static() noexcept { return &textType; }

const Type* Traits<Text::T>::Dynamic(const Text::T& text) noexcept {
  return text.IsNone() ? nullptr : &textType;
}

// Takes no reference: the bits stay valid only while something else holds one.
uintptr_t Traits<Text::T>::Pack(const Text::T& text) noexcept {
  return reinterpret_cast<uintptr_t>(text.rep_);
}

Text::T Traits<Text::T>::Unpack(uintptr_t bits) noexcept {
  auto* rep = Text::Access::FromBits(bits);
  // The T made below adopts rep without counting it, yet its destructor releases it.
  Text::Access::Retain(rep);
  return Text::T(rep);
}

}  // namespace Ref
