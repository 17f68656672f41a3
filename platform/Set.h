// The generic set, over an element module Elem (Elem::T, Elem::Equal, Elem::Hash).
//
// Every set that an operation returns is new and the caller's; the operations ending in D
// change their receiver and return it. The set algebra here is written with the primitive
// methods, so an implementation supplies only those.
#pragma once

#include <stdint.h>

#include <memory>
#include <span>
#include <vector>

namespace Set {

template <class Elem>
class Iterator {
 public:
  virtual ~Iterator() = default;
  virtual bool next(typename Elem::T& e) = 0;
};

template <class Elem>
class T {
 public:
  using E = typename Elem::T;
  virtual ~T() = default;

  // A new set of the receiver's kind holding the elements of a.
  virtual std::unique_ptr<T> fromArray(std::span<const E> a) const = 0;
  virtual std::unique_ptr<T> copy() const = 0;
  virtual bool member(const E& e) const = 0;
  // Whether e was in the set already; it is afterwards.
  virtual bool insert(const E& e) = 0;
  // Whether e was in the set; it is not afterwards.
  virtual bool delete_(const E& e) = 0;
  virtual int32_t size() const = 0;
  virtual std::unique_ptr<Iterator<Elem>> iterate() const = 0;

  virtual bool isEmpty() const { return size() == 0; }
  virtual bool subset(const T& s2) const {
    if (size() > s2.size()) return false;
    return Every([&](const E& e) { return s2.member(e); });
  }
  virtual bool equal(const T& s2) const { return size() == s2.size() && subset(s2); }
  virtual bool intersect(const T& s2) const {
    return !Every([&](const E& e) { return !s2.member(e); });
  }
  virtual std::unique_ptr<T> union_(const T& s2) const {
    auto result = copy();
    result->unionD(s2);
    return result;
  }
  virtual std::unique_ptr<T> intersection(const T& s2) const {
    auto result = copy();
    result->intersectionD(s2);
    return result;
  }
  virtual std::unique_ptr<T> diff(const T& s2) const {
    auto result = copy();
    result->diffD(s2);
    return result;
  }
  virtual T& unionD(const T& s2) {
    s2.Every([&](const E& e) { return insert(e), true; });
    return *this;
  }
  virtual T& intersectionD(const T& s2) {
    std::vector<E> gone;  // taken first: the receiver must not change while it is walked
    Every([&](const E& e) { return s2.member(e) || (gone.push_back(e), true); });
    for (const E& e : gone) delete_(e);
    return *this;
  }
  virtual T& diffD(const T& s2) {
    if (&s2 == this) {
      auto gone = copy();
      return diffD(*gone);
    }
    s2.Every([&](const E& e) { return delete_(e), true; });
    return *this;
  }

 private:
  // Calls f on each element until it returns false; whether it never did.
  template <class F>
  bool Every(F f) const {
    auto it = iterate();
    E e;
    while (it->next(e)) {
      if (!f(e)) return false;
    }
    return true;
  }
};

// Whether both sets hold the same elements.
template <class Elem>
bool Equal(const T<Elem>& s1, const T<Elem>& s2) {
  return s1.equal(s2);
}

}  // namespace Set
