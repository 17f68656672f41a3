// References of any type.
//
// A Ref::T holds one value of any referent type together with its dynamic type, or nothing
// (none). Narrow gets the value back as a given type: it accepts that type and each of its
// subtypes, lets none pass as none, and ends the process with the fatal report for any
// other type. A reference keeps what it holds alive.
//
// A referent type X takes part through Ref::Traits<X>: its static type, the dynamic type of
// a value (nullptr for none), and how a value packs into a word and back (Unpack makes a
// new reference of its own).
#pragma once

#include <stdint.h>

#include <source_location>
#include <utility>

#include "Text.h"

namespace Ref {

struct Type {
  const char* name;
  const Type* super;
  // Keep-alive for counted referents; null for referents that live forever.
  void (*retain)(uintptr_t bits);
  void (*release)(uintptr_t bits);
};

bool IsSubtype(const Type* type, const Type* ancestor) noexcept;

template <class X>
struct Traits;

[[noreturn]] void NarrowFailed(const std::source_location& where) noexcept;

class T;
template <class X>
X Narrow(const T& ref, const std::source_location& where = std::source_location::current());

class T {
 public:
  constexpr T() noexcept = default;
  template <class X>
  T(const X& x)  // NOLINT(google-explicit-constructor): any value is a reference
  : bits_(Traits<X>::Pack(x)), type_(Traits<X>::Dynamic(x)) {
    Retain();
  }
  T(const T& other) noexcept : bits_(other.bits_), type_(other.type_) { Retain(); }
  T(T&& other) noexcept : bits_(other.bits_), type_(std::exchange(other.type_, nullptr)) {}
  T& operator=(T other) noexcept {
    std::swap(bits_, other.bits_);
    std::swap(type_, other.type_);
    return *this;
  }
  ~T() {
    if (type_ != nullptr && type_->release != nullptr) type_->release(bits_);
  }

  bool IsNone() const noexcept { return type_ == nullptr; }
  const Type* TypeOf() const noexcept { return type_; }

  template <class X>
  friend X Narrow(const T& ref, const std::source_location& where);

 private:
  void Retain() const noexcept {
    if (type_ != nullptr && type_->retain != nullptr) type_->retain(bits_);
  }
  uintptr_t bits_ = 0;
  const Type* type_ = nullptr;
};

template <class X>
X Narrow(const T& ref, const std::source_location& where) {
  if (ref.type_ == nullptr) return X();
  if (!IsSubtype(ref.type_, Traits<X>::Static())) NarrowFailed(where);
  return Traits<X>::Unpack(ref.bits_);
}

template <>
struct Traits<Text::T> {
  static const Type* Static() noexcept;
  static const Type* Dynamic(const Text::T& text) noexcept;
  static uintptr_t Pack(const Text::T& text) noexcept;
  static Text::T Unpack(uintptr_t bits) noexcept;  // a new reference to the text
};

// A reference as a value parameter of the generic containers.
struct Module {
  using T = Ref::T;
};

}  // namespace Ref
