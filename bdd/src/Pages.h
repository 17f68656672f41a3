// Zeroed memory for the engine's arrays. The engine reads its nodes and tables at random,
// so every lookup costs a translation of its address as well as the load: blocks of 4 KiB
// and more lie in huge pages, which cut that cost where the system grants them. Blocks up
// to 16 MiB are kept for reuse when given back (a buddy system, so freed small blocks can
// serve a large one); larger ones go back to the system. The routines are safe from any
// thread; a Records object is its owner's to guard.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "RT.h"

namespace Pages {

// At least bytes of zeroed memory, or null when there is none.
void* Get(size_t bytes);
// Gives back what Get(bytes) returned.
void Put(void* block, size_t bytes);

// Address space for up to bytes, in huge pages where granted, none of it usable until
// committed and none of it counted against the system's memory until then. Under a limit
// on the process's address space the range may be smaller: bytes is set to what was
// reserved, 0 when nothing was.
void* Reserve(size_t& bytes);
// Makes [block, block + bytes) of a reserved range usable and zeroed; false when refused.
bool Commit(void* block, size_t bytes);

// The records of one kind, indexed 0 to kLimit - 1, each usable once it has been reached
// and never moved. A 64-bit system keeps them in one reserved range, committed as the
// records are reached, so that a record is found by one multiplication; a smaller address
// space keeps them in chunks of 2^kChunkBits records.
template <class R, uint64_t kLimit, int kChunkBits>
class FlatRecords {
  static_assert(std::is_trivially_copyable_v<R> && std::is_trivially_destructible_v<R>);
  static_assert(sizeof(R*) >= 8, "a range for every record needs 64-bit addresses");

 public:
  R& operator[](uint64_t i) { return base_[i]; }
  // Makes record i and every record before it usable.
  void Reach(uint64_t i) {
    if (i >= usable_) Grow(i);
  }

 private:
  static constexpr size_t kStep = size_t{2} << 20;  // committed at a time

  [[gnu::noinline]] void Grow(uint64_t i) {
    if (base_ == nullptr) {
      reserved_ = sizeof(R) * kLimit;  // rounded up by Reserve
      base_ = static_cast<R*>(Reserve(reserved_));
    }
    const size_t end = ((i + 1) * sizeof(R) + kStep - 1) / kStep * kStep;
    char* const from = reinterpret_cast<char*>(base_) + committed_;
    RT_CHECK(end <= reserved_ && Commit(from, end - committed_), "out of memory");
    committed_ = end;
    usable_ = end / sizeof(R);
  }

  R* base_ = nullptr;
  size_t reserved_ = 0;   // bytes
  size_t committed_ = 0;  // bytes
  uint64_t usable_ = 0;   // records
};

template <class R, uint64_t kLimit, int kChunkBits>
class ChunkedRecords {
  static_assert(std::is_trivially_copyable_v<R> && std::is_trivially_destructible_v<R>);

 public:
  R& operator[](uint64_t i) { return chunks_[i >> kChunkBits][i & kMask]; }
  void Reach(uint64_t i) {
    R*& chunk = chunks_[i >> kChunkBits];
    if (chunk == nullptr) {
      chunk = static_cast<R*>(Get(sizeof(R) << kChunkBits));
      RT_CHECK(chunk != nullptr, "out of memory");
    }
  }

 private:
  static constexpr uint64_t kMask = (uint64_t{1} << kChunkBits) - 1;
  R* chunks_[((kLimit - 1) >> kChunkBits) + 1] = {};
};

template <class R, uint64_t kLimit, int kChunkBits>
using Records = std::conditional_t<(sizeof(void*) >= 8), FlatRecords<R, kLimit, kChunkBits>,
                                   ChunkedRecords<R, kLimit, kChunkBits>>;

}  // namespace Pages
