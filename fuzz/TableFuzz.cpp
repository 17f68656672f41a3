// Fuzzes BDDTripleHash::Default: an input is a size hint and a program of puts, gets,
// deletes, iterations and re-inits on two tables, checked after every step against the
// plain model of the chains, which predicts from the bucket arithmetic each key's bucket,
// the order of every chain, the growth and shrinking, and so the order of iteration. Each
// table has up to four iterators of its own that step between the changes, as the model's
// do.

#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BDD.h"
#include "BDDTripleHash.h"
#include "Check.h"
#include "Dubrin.h"
#include "Input.h"
#include "ProcTableModel.h"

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

using Model = procmodel::Model<Dubrin::Module, BDD::Module>;
using procmodel::Sizing;

T Node(Input& in) { return Nodes()[in.Bytes(2) % Nodes().size()]; }
// Mostly pairs of a few nodes, so that keys meet in chains; now and then any pair.
Pair Key(Input& in) {
  const uint8_t b = in.Byte();
  if (b & 0x80) return Pair{{Node(in), Node(in)}};
  return Pair{{Nodes()[b & 7], Nodes()[(b >> 3) & 15]}};
}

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
  const auto want = m.Entries();
  auto it = tbl.iterate();
  Pair k;
  T v;
  size_t i = 0;
  for (; i < limit && it->next(k, v); ++i) {
    CHECK(i < want.size(), "iteration gives more than %zu entries", want.size());
    const auto& [wk, wv] = want[i];
    CHECK(k[0] == wk[0] && k[1] == wk[1] && v == wv, "entry %zu is (%u,%u)->%u, model (%u,%u)->%u",
          i, Tag(k[0]), Tag(k[1]), Tag(v), Tag(wk[0]), Tag(wk[1]), Tag(wv));
  }
  CHECK(i == want.size() || i == limit, "iteration ends after %zu of %zu entries", i, want.size());
}

// The table's bucket of k against the model's.
void CheckBucket(BDDTripleHash::Default& tbl, const Model& m, const Pair& k) {
  CHECK(tbl.BucketOf(k) == m.BucketOf(k), "bucket %u, model %u", tbl.BucketOf(k), m.BucketOf(k));
}

// A table, its model, and their iterators side by side.
struct Side {
  explicit Side(int32_t hint) : m(hint) { tbl.init(hint); }
  void Init(int32_t hint) {
    tbl.init(hint);
    m.Init(hint);
  }
  // Steps iterator i and its model; an exhausted one is dropped, for a further step is fatal.
  void Next(size_t i) {
    Pair k, mk;
    T v, mv;
    const bool got = iters[i].it->next(k, v);
    CHECK(got == m.Next(iters[i].model, mk, mv), "iterator %zu's answer", i);
    if (!got) {
      iters.erase(iters.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
    CHECK(k[0] == mk[0] && k[1] == mk[1] && v == mv,
          "iterator %zu hands out (%u,%u)->%u, model (%u,%u)->%u", i, Tag(k[0]), Tag(k[1]), Tag(v),
          Tag(mk[0]), Tag(mk[1]), Tag(mv));
  }

  struct Iter {
    std::unique_ptr<BDDTripleHash::Iterator> it;
    Model::Iterator model;
  };
  BDDTripleHash::Default tbl;
  Model m;
  std::vector<Iter> iters;  // declared last: gone before the table
};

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
  kOpen,  // an iterator that steps while the table changes
  kNext,
  kDeleteAhead,
  kDrop,
  kNumOps
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int32_t hint = static_cast<int32_t>(in.Bytes(2) % 4096);
  // The second table draws on the same entries: what one gives back the other may take.
  Side sides[2] = {Side(hint), Side(0)};
  CheckFigures(sides[0].tbl, sides[0].m);
  const T sentinel = Nodes()[2];
  while (!in.Done()) {
    const uint8_t op = in.Byte();
    Side& side = sides[op / kNumOps % 2];
    BDDTripleHash::Default& tbl = side.tbl;
    Model& m = side.m;
    switch (op % kNumOps) {
      case kPut: {
        const Pair k = Key(in);
        const T v = Node(in);
        CHECK(tbl.put(k, v) == m.Put(k, v), "put's answer");
        break;
      }
      case kGet: {
        const Pair k = Key(in);
        T got = sentinel, want = sentinel;
        CHECK(tbl.get(k, got) == m.Get(k, want), "get's answer");
        CHECK(got == want, "get's value");
        break;
      }
      case kDelete: {
        const Pair k = Key(in);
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
        const T v = Node(in);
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
        CheckBucket(tbl, m, Key(in));
        break;
      case kInit:
        side.Init(static_cast<int32_t>(in.Bytes(2) % 4096));
        break;
      case kSizing: {
        // Any hint, on a table of its own that never holds an entry: no bucket array is made.
        const int32_t h = static_cast<int32_t>(in.Bytes(4) & 0x7FFFFFFF);
        BDDTripleHash::Default big;
        big.init(h);
        CheckFigures(big, 0, Sizing::ForHint(h));
        break;
      }
      case kOpen:
        if (side.iters.size() < 4) side.iters.push_back({tbl.iterate(), {}});
        break;
      case kNext: {
        // A few steps of one iterator.
        const uint8_t b = in.Byte();
        for (int n = b >> 6; n >= 0 && !side.iters.empty(); --n) {
          side.Next(b % side.iters.size());
        }
        break;
      }
      case kDeleteAhead: {
        // The key that an iterator hands out next, deleted before it does.
        if (side.iters.empty()) break;
        const Model::Entry* e = m.Ahead(side.iters[in.Byte() % side.iters.size()].model);
        if (e == nullptr) break;
        const Pair k = e->key;
        T got = sentinel, want = sentinel;
        CHECK(tbl.delete_(k, got) == m.Delete(k, want), "delete_'s answer ahead of an iterator");
        CHECK(got == want, "delete_'s value ahead of an iterator");
        break;
      }
      default:
        if (!side.iters.empty()) {
          side.iters.erase(side.iters.begin() + in.Byte() % side.iters.size());
        }
        break;
    }
    CheckFigures(tbl, m);
  }
  for (Side& side : sides) CheckIteration(side.tbl, side.m, SIZE_MAX);
  return 0;
}
