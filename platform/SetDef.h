// The default set: its elements are the keys of a table from element to reference, each
// with the value none.
#pragma once

#include <stdint.h>

#include <memory>
#include <span>

#include "Ref.h"
#include "Set.h"
#include "Table.h"

namespace SetDef {

template <class Elem>
class T;

template <class Elem>
class Public : public Set::T<Elem> {
 public:
  virtual T<Elem>& init(int32_t sizeHint = 0) = 0;
};

template <class Elem>
class T : public Public<Elem> {
 public:
  using E = typename Elem::T;
  using Base = Set::T<Elem>;

  // Empties the set as well as sizing it, since the table's init drops its entries. The hint is
  // doubled and rounded up to a power of two, at least 16: for 10 elements the table gets 32
  // slots.
  T& init(int32_t sizeHint = 0) override {
    t.init(sizeHint);
    return *this;
  }
  std::unique_ptr<Base> fromArray(std::span<const E> a) const override {
    auto s = std::make_unique<T>();
    s->init(static_cast<int32_t>(a.size()));
    // Duplicates in a collapse here, so the size may end below the hint.
    for (const E& e : a) s->insert(e);
    return s;
  }
  std::unique_ptr<Base> copy() const override {
    auto s = std::make_unique<T>();
    s->init(size());
    auto it = iterate();
    E e;
    while (it->next(e)) s->insert(e);
    return s;
  }
  bool member(const E& e) const override {
    Ref::T v;
    return t.get(e, v);
  }
  // put answers whether the key was there, which is the answer insert owes; for a present element
  // only its none value is rewritten.
  bool insert(const E& e) override { return t.put(e, Ref::T()); }
  bool delete_(const E& e) override {
    Ref::T v;
    return t.delete_(e, v);
  }
  int32_t size() const override { return t.size(); }
  std::unique_ptr<Set::Iterator<Elem>> iterate() const override {
    return std::make_unique<KeyIterator>(t.iterate());
  }

  Table::Default<Elem, Ref::Module> t;

 private:
  // Walks the table's own slots and drops the values, so the set must outlive the iterator and
  // stay unchanged while it is in use.
  class KeyIterator final : public Set::Iterator<Elem> {
   public:
    explicit KeyIterator(std::unique_ptr<Table::Iterator<Elem, Ref::Module>> it)
        : it_(std::move(it)) {}
    bool next(E& e) override {
      Ref::T v;
      return it_->next(e, v);
    }

   private:
    std::unique_ptr<Table::Iterator<Elem, Ref::Module>> it_;
  };
};

}  // namespace SetDef
