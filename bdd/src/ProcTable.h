// The chained hash table under every unique table and operation cache of the engine.
//
// Key and Value are modules: Key::T with Key::Equal and Key::Hash, called directly (no
// dispatch), and Value::T. Both types are plain values.
//
// Buckets are a power of two, 2^4 to 2^30. A key's bucket is the top logBuckets bits of
// the low word of Key::Hash(key) * Multiplier. A new entry becomes the head of its chain;
// a rehash relinks the old chains bucket by bucket, each from its head. A table is made by
// init(sizeHint) with room for sizeHint entries at 0.4 a bucket; it doubles when it holds
// more than 0.5 entries a bucket and halves when a deletion leaves fewer than 0.2, rounded,
// never below the size that init gave it. Those thresholds are computed in single
// precision, exactly: the figures they give are part of the table's behaviour.
//
// Layout: the entries of all tables of one instance come from one arena and are named by
// 32-bit indices, 0 being none. One list of entries serves two neighbouring buckets: the
// chain of a bucket is the subsequence of its entries, and a lookup walks both, which
// halves the array of list heads that every lookup starts from. A table makes that array
// only at the put of its (kFew + 1)th entry; until then its entries sit on one list,
// newest first. Every figure (a key's bucket, the growth, the order of a chain and of
// iteration) is as if each bucket had had its own chain from init.
//
// An iterator walks the chains as they are at each step, even while the table changes: it
// holds the next entry to hand out and steps to the entry after it on its bucket's chain
// at that moment. A deleted entry keeps the entry that followed it when it was deleted, and
// while the table has live iterators it is kept aside rather than given back, as are the
// entries that init drops, so that an iterator that still reaches it hands out what it held. The
// cost falls on tables that are iterated: lookups and insertions never look at iterators. An
// iterator must not outlive its table.
//
// A failed check ends the process with the fatal report. One thread at a time.
#pragma once

#include <stdint.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Pages.h"
#include "RT.h"

// Debug and sanitizer builds check that a table does not change between Find and Enter.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define PROCTABLE_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROCTABLE_CHECKS 1
#endif
#endif
#ifndef PROCTABLE_CHECKS
#define PROCTABLE_CHECKS 0
#endif

namespace ProcTable {

// Fibonacci hashing: 2^32 divided by the golden ratio.
inline constexpr uint32_t Multiplier = 0x9E3779B9u;

template <class Key, class Value>
class Default;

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
  // Each returns whether k was present; an out value is written only then.
  virtual bool get(const K& k, V& v) = 0;
  virtual bool put(const K& k, const V& v) = 0;
  virtual bool delete_(const K& k, V& v) = 0;
  virtual int32_t size() = 0;
  virtual std::unique_ptr<Iterator<Key, Value>> iterate() = 0;
};

template <class Key, class Value>
class Public : public T<Key, Value> {
 public:
  virtual Default<Key, Value>& init(int32_t sizeHint) = 0;
};

// The smallest log with 2^log >= x, at most 30.
int32_t Log_2(int32_t x);

namespace detail {

template <class Key, class Value>
struct Entry {
  typename Key::T key;
  typename Value::T value;
  uint32_t tail;
};

// Entries by index; a deleted entry is reused.
template <class E>
class Arena {
 public:
  E& operator[](uint32_t i) { return entries_[i]; }

  uint32_t New() {
    if (free_ != 0) {
      uint32_t i = free_;
      free_ = (*this)[i].tail;
      return i;
    }
    RT_CHECK(next_ < kLimit, "out of memory");
    entries_.Reach(next_);
    return next_++;
  }

  void Free(uint32_t i) {
    (*this)[i].tail = free_;
    free_ = i;
  }

 private:
  static constexpr uint32_t kLimit = 1u << 31;
  Pages::Records<E, kLimit, 17> entries_;
  uint32_t next_ = 1;  // 0 is none
  uint32_t free_ = 0;
};

}  // namespace detail

template <class Key, class Value>
class DefaultIterator;

template <class Key, class Value>
class Default final : public Public<Key, Value> {
 public:
  using K = typename Key::T;
  using V = typename Value::T;

  // Until its bucket array is made, a table keeps up to this many entries on one list.
  static constexpr int32_t kFew = 8;

  Default() = default;
  Default(const Default&) = delete;
  Default& operator=(const Default&) = delete;
  ~Default() override { Clear(); }

  Default& init(int32_t sizeHint) override;
  bool get(const K& k, V& v) override { return Get(*this, k, v); }
  bool put(const K& k, const V& v) override { return Put(*this, k, v); }
  bool delete_(const K& k, V& v) override;
  int32_t size() override { return numEntries_; }
  std::unique_ptr<Iterator<Key, Value>> iterate() override;

  // The number of buckets, the thresholds of growth and shrinking, and the bucket of a key.
  int32_t NumBuckets() const { return int32_t{1} << logBuckets_; }
  int32_t MaxEntries() const { return maxEntries_; }
  int32_t MinEntries() const { return minEntries_; }
  uint32_t BucketOf(const K& key) const { return Bucket(key, logBuckets_); }

  // The engine's road in: Find walks the key's chain once and keeps its head, where the
  // entry of an absent key goes; Enter puts the absent key there. Between the two
  // the table must not be changed. That is what Get and Put do in one walk each; the engine
  // runs its recursion in between, which never touches the table it probed. The probe is
  // returned in registers, so nothing of it need sit in the caller's stack frame.
  //
  // Checked builds count the table's changes, and Enter ends with the fatal report when the
  // count is not the one that Find saw; other builds carry the list alone.
  static constexpr bool kChecksProbes = PROCTABLE_CHECKS;
  struct Head {
    uint32_t* list;  // the list that Find walked
#if PROCTABLE_CHECKS
    uint32_t changes;
#endif
  };
  struct Probe {
    Head head;  // the key's chain
    V value;    // the key's value, when found
    bool found;
  };
  Probe Find(const K& key);
  void Enter(Head head, const K& key, const V& val);

 private:
  using Entry = detail::Entry<Key, Value>;
  friend class DefaultIterator<Key, Value>;
  template <class K2, class V2>
  friend bool Get(Default<K2, V2>& tbl, const typename K2::T& key, typename V2::T& val);
  template <class K2, class V2>
  friend bool Put(Default<K2, V2>& tbl, const typename K2::T& key, const typename V2::T& val);

  static inline constinit detail::Arena<Entry> arena_;

  // The buckets that share a list: 2^kShare.
  static constexpr int32_t kShare = 1;

  static uint32_t Bucket(const K& key, int32_t logBuckets) {
    uint32_t h = static_cast<uint32_t>(Key::Hash(key));
    return (h * Multiplier) >> (32 - logBuckets);
  }
  static uint32_t NumLists(int32_t logBuckets) { return uint32_t{1} << (logBuckets - kShare); }
  uint32_t List(const K& key) const { return Bucket(key, logBuckets_ - kShare); }
  uint32_t* ListOf(const K& key) { return buckets_ != nullptr ? &buckets_[List(key)] : &few_; }
  Head HeadOf(const K& key) {
#if PROCTABLE_CHECKS
    return {ListOf(key), changes_};
#else
    return {ListOf(key)};
#endif
  }
  void Changed() {
#if PROCTABLE_CHECKS
    ++changes_;
#endif
  }
  // The index of key's entry on the chain at head, or 0.
  uint32_t Walk(uint32_t head, const K& key) {
    for (uint32_t e = head; e != 0; e = arena_[e].tail) {
      if (Key::Equal(key, arena_[e].key)) return e;
    }
    return 0;
  }
  static uint32_t* NewArray(uint32_t numLists) {
    auto* array = static_cast<uint32_t*>(Pages::Get(size_t{numLists} * sizeof(uint32_t)));
    RT_CHECK(array != nullptr, "out of memory");
    return array;
  }
  static void FreeArray(uint32_t* array, uint32_t numLists) {
    Pages::Put(array, size_t{numLists} * sizeof(uint32_t));
  }
  void NewBuckets(int32_t logBuckets, bool make);
  void Rehash(int32_t logBuckets);
  void MakeBuckets();
  void Clear();

  // What iterators see. A deleted entry that an iterator may still reach is retired: its
  // tail holds the mark and the entry that followed it on its chain, and it waits in the
  // table's side until the table's last iterator is gone. Indices are below 2^31. Only
  // tables with live iterators have a side, so a table's own fields stay as they were.
  static constexpr uint32_t kRetired = uint32_t{1} << 31;
  struct Side {
    uint32_t iterators = 0;  // live, not yet exhausted
    std::vector<uint32_t> retired;
  };
  static std::unordered_map<const Default*, Side>& Sides() {
    static auto* sides = new std::unordered_map<const Default*, Side>;
    return *sides;  // never destroyed: a table may outlive static destruction
  }
  void Attach();
  // The entry after e on its bucket's chain: for a live entry as the table is now, for a
  // retired one as it was then.
  uint32_t ChainTail(uint32_t e) const;
  // The head of the first bucket from `bucket` on whose chain is not empty, and that
  // bucket; {0, NumBuckets()} when there is none.
  std::pair<uint32_t, uint32_t> NextChain(uint32_t bucket) const;
  void Retire(uint32_t e, uint32_t tail);
  // Retires every entry, or every entry of the list at head.
  [[gnu::noinline, gnu::cold]] void RetireAll();
  void RetireList(uint32_t head);
  void Release();

  uint32_t* buckets_ = nullptr;  // NumLists(logBuckets_) list heads; null until made
  uint32_t few_ = 0;             // while buckets_ is null: every entry, newest first
  int32_t numEntries_ = 0;
  int32_t maxEntries_ = 0;
  int32_t minEntries_ = 0;
  uint8_t logBuckets_ = 0;
  uint8_t minLogBuckets_ = 0;
  bool iterated_ = false;  // it has a side: some iterator is live
#if PROCTABLE_CHECKS
  uint32_t changes_ = 0;  // puts, deletions and inits
#endif
};

template <class Key, class Value>
class DefaultIterator final : public Iterator<Key, Value> {
 public:
  explicit DefaultIterator(Default<Key, Value>& tbl) : tbl_(tbl) { tbl_.Attach(); }
  ~DefaultIterator() override {
    if (!done_) tbl_.Release();
  }
  DefaultIterator(const DefaultIterator&) = delete;
  DefaultIterator& operator=(const DefaultIterator&) = delete;
  bool next(typename Key::T& k, typename Value::T& v) override;

 private:
  Default<Key, Value>& tbl_;
  uint32_t this_ = 0;    // the next entry to hand out; 0 when the next chain must be fetched
  uint32_t bucket_ = 0;  // the next bucket to fetch
  bool done_ = false;
};

template <class Key, class Value>
bool Get(Default<Key, Value>& tbl, const typename Key::T& key, typename Value::T& val) {
  uint32_t e = tbl.Walk(*tbl.ListOf(key), key);
  if (e == 0) return false;
  val = tbl.arena_[e].value;
  return true;
}

template <class Key, class Value>
bool Put(Default<Key, Value>& tbl, const typename Key::T& key, const typename Value::T& val) {
  const auto head = tbl.HeadOf(key);
  uint32_t e = tbl.Walk(*head.list, key);
  if (e != 0) {
    tbl.arena_[e].value = val;
    tbl.Changed();
    return true;
  }
  tbl.Enter(head, key, val);
  return false;
}

template <class Key, class Value>
inline typename Default<Key, Value>::Probe Default<Key, Value>::Find(const K& key) {
  const Head head = HeadOf(key);
  uint32_t e = Walk(*head.list, key);
  if (e == 0) return {head, V(), false};
  return {head, arena_[e].value, true};
}

template <class Key, class Value>
inline void Default<Key, Value>::Enter(Head head, const K& key, const V& val) {
#if PROCTABLE_CHECKS
  RT_ASSERT(head.changes == changes_);
#endif
  Changed();
  uint32_t* list = head.list;
  if (buckets_ == nullptr && numEntries_ == kFew) {
    MakeBuckets();
    list = &buckets_[List(key)];
  }
  uint32_t e = arena_.New();
  arena_[e] = Entry{key, val, *list};
  *list = e;
  RT_RANGE(numEntries_ < INT32_MAX);
  ++numEntries_;
  if (logBuckets_ < 30 && numEntries_ > maxEntries_) Rehash(logBuckets_ + 1);
}

inline int32_t Log_2(int32_t x) {
  RT_ASSERT(x != 0);
  int32_t log = 0;
  int32_t n = 1;
  while (log < 30 && n < x) {
    ++log;
    n += n;
  }
  return log;
}

template <class Key, class Value>
Default<Key, Value>& Default<Key, Value>::init(int32_t sizeHint) {
  RT_RANGE(sizeHint >= 0);
  Clear();
  Changed();
  float x = static_cast<float>(sizeHint) / 0.4f;
  if (!(x < 1073741824.0f)) x = 1073741824.0f;
  auto idealBuckets = static_cast<int32_t>(x);
  if (static_cast<float>(idealBuckets) < x) ++idealBuckets;
  int32_t minBuckets = idealBuckets < 16 ? 16 : idealBuckets;
  minLogBuckets_ = static_cast<uint8_t>(Log_2(minBuckets));
  NewBuckets(minLogBuckets_, false);
  numEntries_ = 0;
  return *this;
}

// Sets the thresholds for 2^logBuckets buckets and installs an empty array, or, with make
// false, the promise of one.
template <class Key, class Value>
void Default<Key, Value>::NewBuckets(int32_t logBuckets, bool make) {
  RT_RANGE(logBuckets <= 31);
  uint32_t numBuckets = uint32_t{1} << logBuckets;
  buckets_ = make ? NewArray(NumLists(logBuckets)) : nullptr;
  logBuckets_ = static_cast<uint8_t>(logBuckets);
  auto round = [](float p) { return static_cast<int32_t>(p + 0.5f); };
  maxEntries_ = round(static_cast<float>(numBuckets) * 0.5f);
  minEntries_ = round(static_cast<float>(numBuckets) * 0.2f);
  RT_RANGE(maxEntries_ >= 0 && minEntries_ >= 0);
}

// Relinks the old chains bucket by bucket, each from its head, every entry becoming the
// head of its new chain. Doubling: a list feeds two lists, the first two buckets of it the
// first list and the last two the second, and each bucket's entries keep their order
// within their list, so a list can be relinked whole. Halving: two lists, four buckets,
// make one list; the four chains are relinked one after the other.
template <class Key, class Value>
void Default<Key, Value>::Rehash(int32_t logBuckets) {
  RT_ASSERT(logBuckets <= 30);
  RT_ASSERT(logBuckets >= minLogBuckets_);
  if (buckets_ == nullptr) MakeBuckets();
  uint32_t* old = buckets_;
  const int32_t oldLog = logBuckets_;
  const uint32_t oldLists = NumLists(oldLog);
  NewBuckets(logBuckets, true);
  auto relink = [this](uint32_t e) {
    while (e != 0) {
      Entry& entry = arena_[e];
      uint32_t& head = buckets_[List(entry.key)];
      uint32_t next = entry.tail;
      entry.tail = head;
      head = e;
      e = next;
    }
  };
  if (logBuckets > oldLog) {
    // The old array is read in order but its entries lie anywhere: fetch them ahead.
    constexpr uint32_t kAhead = 64;
    for (uint32_t i = 0; i < oldLists; ++i) {
      if (i + kAhead < oldLists && old[i + kAhead] != 0) {
        Pages::Prefetch(&arena_[old[i + kAhead]]);
      }
      relink(old[i]);  // the old array is dropped whole: its heads need no clearing
    }
  } else {
    for (uint32_t i = 0; i < oldLists; ++i) {
      for (uint32_t bucket = i << kShare; bucket < (i + 1) << kShare; ++bucket) {
        // The entries of bucket in their order, taken off the old list.
        uint32_t chain = 0;
        uint32_t* tail = &chain;
        for (uint32_t* link = &old[i]; *link != 0;) {
          Entry& entry = arena_[*link];
          if (Bucket(entry.key, oldLog) != bucket) {
            link = &entry.tail;
            continue;
          }
          *tail = *link;
          tail = &entry.tail;
          *link = entry.tail;
        }
        *tail = 0;
        relink(chain);
      }
    }
  }
  FreeArray(old, oldLists);
}

// Makes the bucket array for the entries on the list, so that each chain holds its
// entries newest first, as if they had been put into the array one by one.
template <class Key, class Value>
void Default<Key, Value>::MakeBuckets() {
  uint32_t entries[kFew];
  int32_t n = 0;
  for (uint32_t e = few_; e != 0; e = arena_[e].tail) entries[n++] = e;
  few_ = 0;
  buckets_ = NewArray(NumLists(logBuckets_));
  while (n > 0) {
    uint32_t e = entries[--n];
    uint32_t& head = buckets_[List(arena_[e].key)];
    arena_[e].tail = head;
    head = e;
  }
}

// Drops every entry and gives back the bucket array.
template <class Key, class Value>
void Default<Key, Value>::Clear() {
  if (iterated_) RetireAll();
  auto freeChain = [](uint32_t e) {
    while (e != 0) {
      uint32_t next = arena_[e].tail;
      arena_.Free(e);
      e = next;
    }
  };
  freeChain(few_);
  few_ = 0;
  if (buckets_ != nullptr) {
    for (uint32_t i = 0; i < NumLists(logBuckets_); ++i) freeChain(buckets_[i]);
    FreeArray(buckets_, NumLists(logBuckets_));
    buckets_ = nullptr;
  }
  numEntries_ = 0;
}

// Retires every entry and empties the lists.
template <class Key, class Value>
void Default<Key, Value>::RetireAll() {
  RetireList(few_);
  few_ = 0;
  if (buckets_ != nullptr) {
    for (uint32_t i = 0; i < NumLists(logBuckets_); ++i) {
      RetireList(buckets_[i]);
      buckets_[i] = 0;
    }
  }
}

// Every tail is taken before any is marked: from the end of the list, each entry's tail is
// the last entry seen of its bucket.
template <class Key, class Value>
void Default<Key, Value>::RetireList(uint32_t head) {
  std::vector<uint32_t> list;
  for (uint32_t e = head; e != 0; e = arena_[e].tail) list.push_back(e);
  std::vector<std::pair<uint32_t, uint32_t>> seen;  // a bucket, its entry nearest the end
  for (auto e = list.rbegin(); e != list.rend(); ++e) {
    const uint32_t bucket = Bucket(arena_[*e].key, logBuckets_);
    auto at = seen.begin();
    while (at != seen.end() && at->first != bucket) ++at;
    if (at == seen.end()) at = seen.insert(at, {bucket, 0});
    Retire(*e, std::exchange(at->second, *e));
  }
}

template <class Key, class Value>
void Default<Key, Value>::Retire(uint32_t e, uint32_t tail) {
  arena_[e].tail = kRetired | tail;
  Sides()[this].retired.push_back(e);
}

template <class Key, class Value>
void Default<Key, Value>::Attach() {
  ++Sides()[this].iterators;
  iterated_ = true;
}

// When the last live iterator is gone, nothing can reach a retired entry any more.
template <class Key, class Value>
void Default<Key, Value>::Release() {
  auto& sides = Sides();
  auto side = sides.find(this);
  if (--side->second.iterators != 0) return;
  for (uint32_t e : side->second.retired) arena_.Free(e);
  sides.erase(side);
  iterated_ = false;
}

template <class Key, class Value>
uint32_t Default<Key, Value>::ChainTail(uint32_t e) const {
  const uint32_t tail = arena_[e].tail;
  if ((tail & kRetired) != 0) return tail & ~kRetired;
  const uint32_t bucket = Bucket(arena_[e].key, logBuckets_);
  uint32_t next = tail;
  while (next != 0 && Bucket(arena_[next].key, logBuckets_) != bucket) next = arena_[next].tail;
  return next;
}

template <class Key, class Value>
std::pair<uint32_t, uint32_t> Default<Key, Value>::NextChain(uint32_t bucket) const {
  const uint32_t numBuckets = static_cast<uint32_t>(NumBuckets());
  if (buckets_ == nullptr) {
    // One list for all: the entry of the smallest bucket not below `bucket`, the first of
    // its bucket on the list.
    std::pair<uint32_t, uint32_t> found{0, numBuckets};
    for (uint32_t e = few_; e != 0; e = arena_[e].tail) {
      const uint32_t b = Bucket(arena_[e].key, logBuckets_);
      if (b >= bucket && b < found.second) found = {e, b};
    }
    return found;
  }
  while (bucket < numBuckets) {
    const uint32_t list = bucket >> kShare;
    for (uint32_t e = buckets_[list]; e != 0; e = arena_[e].tail) {
      if (Bucket(arena_[e].key, logBuckets_) == bucket) return {e, bucket};
    }
    // An empty list has no bucket to offer; else try the list's next bucket.
    bucket = buckets_[list] == 0 ? (list + 1) << kShare : bucket + 1;
  }
  return {0, numBuckets};
}

template <class Key, class Value>
bool Default<Key, Value>::delete_(const K& k, V& v) {
  uint32_t* link = ListOf(k);
  while (*link != 0 && !Key::Equal(k, arena_[*link].key)) link = &arena_[*link].tail;
  uint32_t e = *link;
  if (e == 0) return false;
  Changed();
  v = arena_[e].value;
  *link = arena_[e].tail;  // e's own tail is as it was: an iterator may still follow it
  if (iterated_) {
    Retire(e, ChainTail(e));
  } else {
    arena_.Free(e);
  }
  RT_RANGE(numEntries_ > 0);
  --numEntries_;
  if (logBuckets_ > minLogBuckets_ && numEntries_ < minEntries_) Rehash(logBuckets_ - 1);
  return true;
}

template <class Key, class Value>
std::unique_ptr<Iterator<Key, Value>> Default<Key, Value>::iterate() {
  return std::make_unique<DefaultIterator<Key, Value>>(*this);
}

// Empty buckets are passed over in one step: that changes nothing that can be seen.
template <class Key, class Value>
bool DefaultIterator<Key, Value>::next(typename Key::T& k, typename Value::T& v) {
  if (this_ == 0 && bucket_ < static_cast<uint32_t>(tbl_.NumBuckets())) {
    auto [head, bucket] = tbl_.NextChain(bucket_);
    this_ = head;
    bucket_ = head != 0 ? bucket + 1 : bucket;
  }
  if (this_ != 0) {
    const auto& entry = Default<Key, Value>::arena_[this_];
    k = entry.key;
    v = entry.value;
    this_ = tbl_.ChainTail(this_);
    return true;
  }
  RT_ASSERT(!done_);
  done_ = true;
  tbl_.Release();
  return false;
}

}  // namespace ProcTable
