// Immutable texts.
//
// A text never changes once made; copying a Text::T shares it. The default T is no text at
// all ("none"), which is not the empty text. Texts are reference counted and given back
// when the last copy goes.
//
// This header needs no C++ standard library: the self-check is built against it for a
// freestanding target.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace Ref {
template <class X>
struct Traits;
}

namespace Text {

class T {
 public:
  constexpr T() noexcept = default;
  T(const char* chars);  // NOLINT(google-explicit-constructor): literals are texts
  T(const char* chars, size_t length);
  T(const T& other) noexcept;
  T(T&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  T& operator=(const T& other) noexcept;
  T& operator=(T&& other) noexcept;
  ~T();

  bool IsNone() const noexcept { return rep_ == nullptr; }
  size_t Length() const noexcept;      // 0 for none
  const char* Chars() const noexcept;  // NUL-terminated; "" for none
  // Whether both hold the very same text object (or are both none).
  bool Same(const T& other) const noexcept { return rep_ == other.rep_; }

 private:
  struct Rep;
  explicit T(Rep* rep) noexcept : rep_(rep) {}
  friend struct Access;
  friend struct Ref::Traits<T>;
  Rep* rep_ = nullptr;
};

// A new text: a followed by b. None counts as the empty text.
T Cat(const T& a, const T& b);
// Same characters; none equals only none.
bool Equal(const T& a, const T& b) noexcept;
// Decimal, with a leading minus sign for negative values.
T FromInt(int32_t i);
// "TRUE" or "FALSE".
T FromBool(bool b);

// Text as a value parameter of the generic containers.
struct Module {
  using T = Text::T;
};

}  // namespace Text
