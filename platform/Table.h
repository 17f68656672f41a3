// The generic hash table: a map from keys to values, hashed and compared by the key
// module's Hash and Equal (through the methods keyHash and keyEqual, which a subtype may
// replace). Key and Value are modules: Key::T with Key::Equal and Key::Hash, Value::T.
//
// The order in which iterate hands out entries is unspecified. An iterator is valid while
// its table is not changed.
#pragma once

#include <stdint.h>

#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "RT.h"

namespace Table {

template <class Key, class Value>
class Iterator {
 public:
  virtual ~Iterator() = default;
  // False when no entry is left; else k and v receive the next entry.
  virtual bool next(typename Key::T& k, typename Value::T& v) = 0;
};

template <class Key, class Value>
class T {
 public:
  using K = typename Key::T;
  using V = typename Value::T;
  virtual ~T() = default;
  // Each returns whether k was present; v is written only then.
  virtual bool get(const K& k, V& v) const = 0;
  virtual bool put(const K& k, const V& v) = 0;
  virtual bool delete_(const K& k, V& v) = 0;
  virtual int32_t size() const = 0;
  virtual std::unique_ptr<Iterator<Key, Value>> iterate() const = 0;
};

template <class Key, class Value>
class Default;

template <class Key, class Value>
class Public : public T<Key, Value> {
 public:
  using typename T<Key, Value>::K;
  virtual Default<Key, Value>& init(int32_t sizeHint = 0) = 0;
  virtual bool keyEqual(const K& a, const K& b) const = 0;
  virtual int32_t keyHash(const K& k) const = 0;
};

// Open addressing with linear probing over a power-of-two array that is at most half full,
// deleted slots included, so that every probe soon meets an empty slot. A full array grows
// fourfold: a table that is filled one entry at a time, like the visited set of a walk, is
// rebuilt half as often as by doubling, and each rebuild writes every entry at random.
template <class Key, class Value>
class Default : public Public<Key, Value> {
 public:
  using typename T<Key, Value>::K;
  using typename T<Key, Value>::V;

  Default() { Resize(kMinSlots); }

  Default& init(int32_t sizeHint = 0) override {
    RT_RANGE(sizeHint >= 0);
    size_t slots = kMinSlots;
    while (slots < 2 * static_cast<size_t>(sizeHint)) slots *= 2;
    slots_.clear();  // made empty, not rehashed
    size_ = 0;
    Resize(slots);
    return *this;
  }
  bool keyEqual(const K& a, const K& b) const override { return Key::Equal(a, b); }
  int32_t keyHash(const K& k) const override { return Key::Hash(k); }

  bool get(const K& k, V& v) const override {
    const Slot& slot = slots_[Find(k)];
    if (slot.state != kFull) return false;
    v = slot.value;
    return true;
  }
  bool put(const K& k, const V& v) override {
    size_t i = Find(k);
    if (slots_[i].state == kFull) {
      slots_[i].value = v;
      return true;
    }
    if (2 * (used_ + 1) > slots_.size()) {
      Resize(4 * (size_ + 1) > slots_.size() ? 4 * slots_.size() : slots_.size());
      i = Find(k);
    }
    if (slots_[i].state == kEmpty) ++used_;
    slots_[i] = Slot{k, kFull, v};
    ++size_;
    return false;
  }
  bool delete_(const K& k, V& v) override {
    Slot& slot = slots_[Find(k)];
    if (slot.state != kFull) return false;
    v = std::move(slot.value);
    slot = Slot{K(), kDeleted, V()};
    --size_;
    return true;
  }
  int32_t size() const override { return static_cast<int32_t>(size_); }
  std::unique_ptr<Iterator<Key, Value>> iterate() const override {
    return std::make_unique<SlotIterator>(*this);
  }

 private:
  enum State : uint8_t { kEmpty, kFull, kDeleted };
  struct Slot {  // the state beside the key, in what padding it leaves
    K key{};
    State state = kEmpty;
    V value{};
  };
  enum : size_t { kMinSlots = 16 };

  // The slot of k or, when k is absent, where it goes: the first deleted slot of its probe,
  // else the empty slot that ends it.
  size_t Find(const K& k) const {
    size_t mask = slots_.size() - 1;
    size_t hole = SIZE_MAX;
    for (size_t i = Home(k);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.state == kEmpty) return hole != SIZE_MAX ? hole : i;
      if (slot.state == kDeleted) {
        if (hole == SIZE_MAX) hole = i;
      } else if (keyEqual(slot.key, k)) {
        return i;
      }
    }
  }
  // Fibonacci hashing: the top bits of the product, which every bit of the hash moves.
  size_t Home(const K& k) const {
    uint64_t h = static_cast<uint32_t>(keyHash(k)) * uint64_t{0x9E3779B97F4A7C15u};
    return static_cast<size_t>(h >> (64 - std::countr_zero(slots_.size())));
  }
  // Remakes the array with count slots, holding the present entries and no deleted ones.
  void Resize(size_t count) {
    RT_CHECK(count <= slots_.max_size(), "out of memory");
    std::vector<Slot> old(std::move(slots_));
    slots_.assign(count, Slot{});
    size_t mask = count - 1;
    for (Slot& slot : old) {
      if (slot.state != kFull) continue;
      size_t i = Home(slot.key);  // the keys are distinct and no slot is deleted
      while (slots_[i].state != kEmpty) i = (i + 1) & mask;
      slots_[i] = std::move(slot);
    }
    used_ = size_;
  }

  class SlotIterator final : public Iterator<Key, Value> {
   public:
    explicit SlotIterator(const Default& table) : slots_(table.slots_) {}
    bool next(K& k, V& v) override {
      while (i_ < slots_.size() && slots_[i_].state != kFull) ++i_;
      if (i_ == slots_.size()) return false;
      k = slots_[i_].key;
      v = slots_[i_].value;
      ++i_;
      return true;
    }

   private:
    const std::vector<Slot>& slots_;
    size_t i_ = 0;
  };

  std::vector<Slot> slots_;
  size_t size_ = 0;  // full slots
  size_t used_ = 0;  // full and deleted slots
};

}  // namespace Table
