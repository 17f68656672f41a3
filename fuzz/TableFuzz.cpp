// Fuzzes BDDTripleHash::Default: an input is a size hint and a program of puts, gets,
// deletes, iterations and re-inits on one table, checked after every step against a plain
// model that predicts from the bucket arithmetic each key's bucket, the order of every
// chain, the growth and shrinking, and so the order of iteration.

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BDD.h"
#include "BDDTripleHash.h"
#include "Check.h"
#include "Dubrin.h"

namespace {

using BDD::T;
using Pair = Dubrin::T;

// The constants and a few hundred variables, made once: keys are pairs of them.
const std::vector<T>& Nodes() {
  static const std::vector<T>* nodes = [] {
    auto* v = new std::vector<T>{BDD::True(), BDD::False()};
    for (int i = 0; i < 300; ++i) v->push_back(BDD::New());
    return v;
  }();
  return *nodes;
}

uint32_t Tag(T a) { return static_cast<uint32_t>(BDD::Hash(a)); }

// The figures of a table of 2^log buckets.
struct Sizing {
  int log;
  int32_t maxEntries, minEntries;
};

Sizing SizingOf(int log) {
  const float n = static_cast<float>(int64_t{1} << log);
  return {log, static_cast<int32_t>(n * 0.5f + 0.5f), static_cast<int32_t>(n * 0.2f + 0.5f)};
}

Sizing SizingOfHint(int32_t hint) {
  const float x = std::min(static_cast<float>(hint) / 0.4f, 1073741824.0f);
  const int64_t buckets = std::max(int64_t{16}, static_cast<int64_t>(std::ceil(x)));
  int log = 0;
  while ((int64_t{1} << log) < buckets && log < 30) ++log;
  return SizingOf(log);
}

class Model {
 public:
  struct Entry {
    Pair key;
    T value;
  };

  void Init(int32_t hint) {
    s_ = SizingOfHint(hint);
    initLog_ = s_.log;
    chains_.assign(size_t{1} << s_.log, {});
    n_ = 0;
  }

  static uint32_t Bucket(const Pair& k, int log) {
    return (static_cast<uint32_t>(Dubrin::Hash(k)) * 0x9E3779B9u) >> (32 - log);
  }
  uint32_t Bucket(const Pair& k) const { return Bucket(k, s_.log); }

  Entry* Find(const Pair& k) {
    for (Entry& e : chains_[Bucket(k)]) {
      if (e.key[0] == k[0] && e.key[1] == k[1]) return &e;
    }
    return nullptr;
  }

  // Whether k was there.
  bool Put(const Pair& k, T v) {
    if (Entry* e = Find(k)) {
      e->value = v;
      return true;
    }
    auto& chain = chains_[Bucket(k)];
    chain.insert(chain.begin(), Entry{k, v});
    ++n_;
    if (n_ > s_.maxEntries && s_.log < 30) Rehash(s_.log + 1);
    return false;
  }

  bool Delete(const Pair& k, T& v) {
    auto& chain = chains_[Bucket(k)];
    for (auto it = chain.begin(); it != chain.end(); ++it) {
      if (it->key[0] == k[0] && it->key[1] == k[1]) {
        v = it->value;
        chain.erase(it);
        --n_;
        if (n_ < s_.minEntries && s_.log > initLog_) Rehash(s_.log - 1);
        return true;
      }
    }
    return false;
  }

  // Bucket by bucket, each chain from its head.
  std::vector<Entry> Entries() const {
    std::vector<Entry> all;
    for (const auto& chain : chains_) all.insert(all.end(), chain.begin(), chain.end());
    return all;
  }

  const Sizing& Figures() const { return s_; }
  int32_t Size() const { return n_; }

 private:
  // The old chains in bucket order, each from its head, each entry the new head.
  void Rehash(int log) {
    auto old = std::move(chains_);
    s_ = SizingOf(log);
    chains_.assign(size_t{1} << log, {});
    for (const auto& chain : old) {
      for (const Entry& e : chain) {
        auto& to = chains_[Bucket(e.key)];
        to.insert(to.begin(), e);
      }
    }
  }

  Sizing s_{};
  int initLog_ = 0;
  std::vector<std::vector<Entry>> chains_;
  int32_t n_ = 0;
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Done() const { return p_ == end_; }
  uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  uint32_t Bytes(int n) {
    uint32_t x = 0;
    for (int i = 0; i < n; ++i) x = x << 8 | Byte();
    return x;
  }
  T Node() { return Nodes()[Bytes(2) % Nodes().size()]; }
  // Mostly pairs of a few nodes, so that keys meet in chains; now and then any pair.
  Pair Key() {
    const uint8_t b = Byte();
    if (b & 0x80) return Pair{{Node(), Node()}};
    return Pair{{Nodes()[b & 7], Nodes()[(b >> 3) & 15]}};
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

void CheckFigures(BDDTripleHash::Default& tbl, int32_t size, const Sizing& s) {
  CHECK(tbl.size() == size, "size %d, model %d", tbl.size(), size);
  CHECK(tbl.NumBuckets() == int32_t{1} << s.log, "%d buckets, model %d", tbl.NumBuckets(),
        1 << s.log);
  CHECK(tbl.MaxEntries() == s.maxEntries, "MaxEntries %d, model %d", tbl.MaxEntries(),
        s.maxEntries);
  CHECK(tbl.MinEntries() == s.minEntries, "MinEntries %d, model %d", tbl.MinEntries(),
        s.minEntries);
}

void CheckFigures(BDDTripleHash::Default& tbl, const Model& m) {
  CheckFigures(tbl, m.Size(), m.Figures());
}

// The first `limit` entries that iteration hands out, or all of them.
void CheckIteration(BDDTripleHash::Default& tbl, const Model& m, size_t limit) {
  const std::vector<Model::Entry> want = m.Entries();
  auto it = tbl.iterate();
  Pair k;
  T v;
  size_t i = 0;
  for (; i < limit && it->next(k, v); ++i) {
    CHECK(i < want.size(), "iteration gives more than %zu entries", want.size());
    const Model::Entry& e = want[i];
    CHECK(k[0] == e.key[0] && k[1] == e.key[1] && v == e.value,
          "entry %zu is (%u,%u)->%u, model (%u,%u)->%u", i, Tag(k[0]), Tag(k[1]), Tag(v),
          Tag(e.key[0]), Tag(e.key[1]), Tag(e.value));
  }
  CHECK(i == want.size() || i == limit, "iteration ends after %zu of %zu entries", i, want.size());
}

// The table's bucket of k against the model's.
void CheckBucket(BDDTripleHash::Default& tbl, const Model& m, const Pair& k) {
  CHECK(tbl.BucketOf(k) == m.Bucket(k), "bucket %u, model %u", tbl.BucketOf(k), m.Bucket(k));
}

enum Op : uint8_t {
  kPut,
  kGet,
  kDelete,
  kPutRun,
  kDeleteRun,
  kIterate,
  kPartial,
  kBucket,
  kInit,
  kSizing,
  kNumOps
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  BDDTripleHash::Default tbl;
  Model m;
  const int32_t hint = static_cast<int32_t>(in.Bytes(2) % 4096);
  tbl.init(hint);
  m.Init(hint);
  CheckFigures(tbl, m);
  const T sentinel = Nodes()[2];
  while (!in.Done()) {
    switch (in.Byte() % kNumOps) {
      case kPut: {
        const Pair k = in.Key();
        const T v = in.Node();
        CHECK(tbl.put(k, v) == m.Put(k, v), "put's answer");
        break;
      }
      case kGet: {
        const Pair k = in.Key();
        T got = sentinel;
        const Model::Entry* e = m.Find(k);
        CHECK(tbl.get(k, got) == (e != nullptr), "get's answer");
        CHECK(got == (e != nullptr ? e->value : sentinel), "get's value");
        break;
      }
      case kDelete: {
        const Pair k = in.Key();
        T got = sentinel, want = sentinel;
        CHECK(tbl.delete_(k, got) == m.Delete(k, want), "delete_'s answer");
        CHECK(got == want, "delete_'s value");
        break;
      }
      case kPutRun:
      case kDeleteRun: {
        // Up to 256 keys in a row: pairs of consecutive nodes, to reach growth and shrinking.
        const bool put = in.Byte() % 2 == 0;
        const uint32_t first = in.Bytes(2), n = in.Byte() + 1u;
        const T v = in.Node();
        for (uint32_t i = 0; i < n; ++i) {
          const Pair k{
              {Nodes()[(first + i) % Nodes().size()], Nodes()[(first + i / 7) % Nodes().size()]}};
          T got = sentinel, want = sentinel;
          if (put) {
            CHECK(tbl.put(k, v) == m.Put(k, v), "put's answer in a run");
          } else {
            CHECK(tbl.delete_(k, got) == m.Delete(k, want) && got == want, "delete_ in a run");
          }
          CheckFigures(tbl, m);
        }
        break;
      }
      case kIterate:
        CheckIteration(tbl, m, SIZE_MAX);
        break;
      case kPartial:
        CheckIteration(tbl, m, in.Byte());
        break;
      case kBucket:
        CheckBucket(tbl, m, in.Key());
        break;
      case kInit: {
        const int32_t h = static_cast<int32_t>(in.Bytes(2) % 4096);
        tbl.init(h);
        m.Init(h);
        break;
      }
      default: {
        // Any hint, on a table of its own that never holds an entry: no bucket array is made.
        const int32_t h = static_cast<int32_t>(in.Bytes(4) & 0x7FFFFFFF);
        BDDTripleHash::Default big;
        big.init(h);
        CheckFigures(big, 0, SizingOfHint(h));
        break;
      }
    }
    CheckFigures(tbl, m);
  }
  CheckIteration(tbl, m, SIZE_MAX);
  return 0;
}
