// The chained table written plainly, as the oracle of its tests and of its fuzzer: every
// bucket has a chain of its own, every entry its own tail. A deleted entry keeps its tail
// and is never reused; a rehash relinks the old chains bucket by bucket, each from its head,
// every entry becoming the head of its new chain. An iterator holds the next entry to hand
// out and the next bucket to fetch, and reads the chains as they are at each step, so it
// says what the table's iterators must hand out while the table changes under them.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

namespace procmodel {

// The figures of a table: its log size and its thresholds.
struct Sizing {
  int log;
  int32_t maxEntries, minEntries;

  // 2^log buckets; the thresholds are rounded in single precision.
  static Sizing ForLog(int log) {
    const float n = static_cast<float>(int64_t{1} << log);
    return {log, static_cast<int32_t>(n * 0.5f + 0.5f), static_cast<int32_t>(n * 0.2f + 0.5f)};
  }
  // Room for hint entries at 0.4 a bucket, in single precision; 16 to 2^30 buckets.
  static Sizing ForHint(int32_t hint) {
    float x = static_cast<float>(hint) / 0.4f;
    if (!(x < 1073741824.0f)) x = 1073741824.0f;
    auto ideal = static_cast<int64_t>(x);
    if (static_cast<float>(ideal) < x) ++ideal;
    int log = 4;
    while (log < 30 && (int64_t{1} << log) < ideal) ++log;
    return ForLog(log);
  }
};

template <class Key, class Value>
class Model {
 public:
  using K = typename Key::T;
  using V = typename Value::T;
  struct Entry {
    K key;
    V value;
    int32_t tail;  // an index into the entries, or -1
  };
  struct Iterator {
    int32_t at = -1;  // the next entry to hand out, or -1
    uint32_t bucket = 0;
    bool done = false;
  };

  explicit Model(int32_t sizeHint) { Init(sizeHint); }

  // Empty, with a new array: the old entries keep their tails, for iterators that hold one.
  void Init(int32_t sizeHint) {
    minLog_ = Sizing::ForHint(sizeHint).log;
    NewBuckets(minLog_);
    n_ = 0;
  }

  bool Get(const K& k, V& v) const {
    for (int32_t e = buckets_[BucketOf(k)]; e != -1; e = entries_[e].tail) {
      if (Key::Equal(k, entries_[e].key)) {
        v = entries_[e].value;
        return true;
      }
    }
    return false;
  }
  bool Put(const K& k, const V& v) {
    int32_t& head = buckets_[BucketOf(k)];
    for (int32_t e = head; e != -1; e = entries_[e].tail) {
      if (Key::Equal(k, entries_[e].key)) {
        entries_[e].value = v;
        return true;
      }
    }
    entries_.push_back({k, v, head});
    head = static_cast<int32_t>(entries_.size() - 1);
    if (++n_ > s_.maxEntries && s_.log < 30) Rehash(s_.log + 1);
    return false;
  }
  bool Delete(const K& k, V& v) {
    for (int32_t* link = &buckets_[BucketOf(k)]; *link != -1; link = &entries_[*link].tail) {
      Entry& e = entries_[*link];
      if (Key::Equal(k, e.key)) {
        v = e.value;
        *link = e.tail;  // e keeps its own tail
        if (--n_ < s_.minEntries && s_.log > minLog_) Rehash(s_.log - 1);
        return true;
      }
    }
    return false;
  }

  // False when no entry is left; the table finds a further call fatal, so callers stop.
  bool Next(Iterator& it, K& k, V& v) const {
    while (it.at == -1 && it.bucket < buckets_.size()) it.at = buckets_[it.bucket++];
    if (it.at == -1) {
      it.done = true;
      return false;
    }
    k = entries_[it.at].key;
    v = entries_[it.at].value;
    it.at = entries_[it.at].tail;
    return true;
  }

  // The entry that it hands out next, when it holds one.
  const Entry* Ahead(const Iterator& it) const { return it.at == -1 ? nullptr : &entries_[it.at]; }

  // The entries in the order of a fresh iterator.
  std::vector<std::pair<K, V>> Entries() const {
    std::vector<std::pair<K, V>> all;
    Iterator it;
    K k{};
    V v{};
    while (Next(it, k, v)) all.push_back({k, v});
    return all;
  }

  int32_t Size() const { return n_; }
  const Sizing& Figures() const { return s_; }
  int32_t NumBuckets() const { return int32_t{1} << s_.log; }
  uint32_t BucketOf(const K& k) const { return Bucket(k, s_.log); }
  static uint32_t Bucket(const K& k, int log) {
    return (static_cast<uint32_t>(Key::Hash(k)) * 0x9E3779B9u) >> (32 - log);
  }

 private:
  void NewBuckets(int log) {
    s_ = Sizing::ForLog(log);
    buckets_.assign(size_t{1} << log, -1);
  }
  void Rehash(int log) {
    const std::vector<int32_t> old = std::move(buckets_);
    NewBuckets(log);
    for (int32_t e : old) {
      while (e != -1) {
        Entry& entry = entries_[e];
        const int32_t next = entry.tail;
        int32_t& head = buckets_[BucketOf(entry.key)];
        entry.tail = head;
        head = e;
        e = next;
      }
    }
  }

  std::vector<Entry> entries_;  // every entry ever made: none is given back
  std::vector<int32_t> buckets_;
  Sizing s_{};
  int minLog_ = 0;
  int32_t n_ = 0;
};

}  // namespace procmodel
