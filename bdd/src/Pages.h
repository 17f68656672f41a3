// Zeroed memory for the engine's arrays. The engine reads its nodes and tables at random,
// so every lookup costs a translation of its address as well as the load: blocks of 4 KiB
// and more lie in huge pages, which cut that cost where the system grants them. Blocks up
// to 16 MiB are kept for reuse when given back (a buddy system, so freed small blocks can
// serve a large one); larger ones go back to the system. Under a limit on the process's
// address space (as it is at the first block) every block comes from the C heap instead,
// so that none pays for alignment or a buddy region. The routines are safe from any
// thread; a Records object is its owner's to guard.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <type_traits>

#include "Memory.h"
#include "RT.h"

namespace Pages {

// At least bytes of zeroed memory, or null when there is none.
void* Get(size_t bytes);
// Gives back what Get(bytes) returned.
void Put(void* block, size_t bytes);

// The records of one kind, indexed 0 to kLimit - 1, each usable once it has been reached.
// A 64-bit system keeps them in one range of address space (Memory::Range), so that a
// record is found by one multiplication. Under a limit on address space the range moves as
// it grows: hold no reference to a record across a Reach. A smaller address space keeps
// them in chunks that never move.
template <class R, uint64_t kLimit, int kChunkBits>
class FlatRecords {
  static_assert(std::is_trivially_copyable_v<R> && std::is_trivially_destructible_v<R>);
  static_assert(sizeof(R*) >= 8, "a range for every record needs 64-bit addresses");

 public:
  R& operator[](uint64_t i) { return reinterpret_cast<R*>(range_.base)[i]; }
  // Makes record i and every record before it usable.
  void Reach(uint64_t i) {
    if (i >= usable_) Grow(i);
  }

 private:
  [[gnu::noinline]] void Grow(uint64_t i) {
    RT_CHECK(i < kLimit && Memory::Extend(range_, (i + 1) * sizeof(R), kLimit * sizeof(R)),
             "out of memory");
    usable_ = range_.usable / sizeof(R);
  }

  Memory::Range range_;
  uint64_t usable_ = 0;  // records
};

// Memory for chunks of records: the engine's pages, or the C heap, where a leak checker
// looks for the references that the records hold.
struct PageMemory {
  static void* Get(size_t bytes) { return Pages::Get(bytes); }
};
struct HeapMemory {
  static void* Get(size_t bytes) { return std::calloc(1, bytes); }
};

// Chunks of 2^kChunkBits records that never move, found through a directory that grows
// with them, so that a small program maps little. A record is made zeroed; it is the
// owner's to construct in place.
template <class R, uint64_t kLimit, int kChunkBits, class Alloc = PageMemory>
class ChunkedRecords {
 public:
  R& operator[](uint64_t i) { return chunks_[i >> kChunkBits][i & kMask]; }
  // Makes record i usable.
  void Reach(uint64_t i) {
    const uint64_t c = i >> kChunkBits;
    if (c >= numChunks_ || chunks_[c] == nullptr) Make(i);
  }

 private:
  static constexpr uint64_t kMask = (uint64_t{1} << kChunkBits) - 1;
  static constexpr uint64_t kMaxChunks = ((kLimit - 1) >> kChunkBits) + 1;

  [[gnu::noinline]] void Make(uint64_t i) {
    RT_CHECK(i < kLimit, "out of memory");
    const auto c = static_cast<size_t>(i >> kChunkBits);
    if (c >= numChunks_) {
      const size_t count = std::min<uint64_t>(std::bit_ceil(c + 1) * 2, kMaxChunks);
      auto* grown = static_cast<R**>(std::calloc(count, sizeof(R*)));
      RT_CHECK(grown != nullptr, "out of memory");
      std::copy(chunks_, chunks_ + numChunks_, grown);
      std::free(chunks_);
      chunks_ = grown;
      numChunks_ = count;
    }
    chunks_[c] = static_cast<R*>(Alloc::Get(sizeof(R) << kChunkBits));
    RT_CHECK(chunks_[c] != nullptr, "out of memory");
  }

  R** chunks_ = nullptr;  // numChunks_ of them, null until made
  size_t numChunks_ = 0;
};

// Starts loading memory that is read soon, so that the wait overlaps the work before the
// read. Only where the benchmark shows a gain (bench/README.md, "Prefetches"): the rehash,
// fetching the entries 64 lists ahead, is 7% faster on queens 10 and 4% on adder 256.
inline void Prefetch(const void* p) { __builtin_prefetch(p); }

template <class R, uint64_t kLimit, int kChunkBits>
using Records = std::conditional_t<(sizeof(void*) >= 8), FlatRecords<R, kLimit, kChunkBits>,
                                   ChunkedRecords<R, kLimit, kChunkBits>>;

}  // namespace Pages
