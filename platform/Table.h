// The generic hash table: a map from keys to values, hashed and compared by the key
// module's Hash and Equal (through the methods keyHash and keyEqual, which a subtype may
// replace). Key and Value are modules: Key::T with Key::Equal and Key::Hash, Value::T.
//
// The order in which iterate hands out entries is unspecified. An iterator is valid while
// its table is not changed.
#pragma once

#include <stdint.h>

#include <memory>
#include <unordered_map>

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

template <class Key, class Value>
class Default : public Public<Key, Value> {
 public:
  using typename T<Key, Value>::K;
  using typename T<Key, Value>::V;

  Default& init(int32_t sizeHint = 0) override {
    RT_RANGE(sizeHint >= 0);
    map_.clear();
    map_.reserve(static_cast<size_t>(sizeHint));
    return *this;
  }
  bool keyEqual(const K& a, const K& b) const override { return Key::Equal(a, b); }
  int32_t keyHash(const K& k) const override { return Key::Hash(k); }

  bool get(const K& k, V& v) const override {
    auto it = map_.find(k);
    if (it == map_.end()) return false;
    v = it->second;
    return true;
  }
  bool put(const K& k, const V& v) override {
    auto [it, added] = map_.try_emplace(k, v);
    if (!added) it->second = v;
    return !added;
  }
  bool delete_(const K& k, V& v) override {
    auto it = map_.find(k);
    if (it == map_.end()) return false;
    v = std::move(it->second);
    map_.erase(it);
    return true;
  }
  int32_t size() const override { return static_cast<int32_t>(map_.size()); }
  std::unique_ptr<Iterator<Key, Value>> iterate() const override {
    return std::make_unique<MapIterator>(map_);
  }

 private:
  struct Hasher {
    const Default* table;
    size_t operator()(const K& k) const { return static_cast<uint32_t>(table->keyHash(k)); }
  };
  struct Equals {
    const Default* table;
    bool operator()(const K& a, const K& b) const { return table->keyEqual(a, b); }
  };
  using Map = std::unordered_map<K, V, Hasher, Equals>;

  class MapIterator final : public Iterator<Key, Value> {
   public:
    explicit MapIterator(const Map& map) : it_(map.begin()), end_(map.end()) {}
    bool next(K& k, V& v) override {
      if (it_ == end_) return false;
      k = it_->first;
      v = it_->second;
      ++it_;
      return true;
    }

   private:
    typename Map::const_iterator it_, end_;
  };

  Map map_{0, Hasher{this}, Equals{this}};
};

}  // namespace Table
