#include "Pages.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "Memory.h"
#include "RT.h"

namespace Pages {
namespace {

constexpr size_t kHuge = size_t{2} << 20;

// Blocks of kUnit << c bytes, c < kClasses, come from regions of kRegion bytes by the
// buddy system: a block given back merges with its free buddy, so that the memory of many
// small blocks can serve one large one.
constexpr size_t kUnit = size_t{4} << 10;
constexpr int kClasses = 13;
constexpr size_t kRegion = kUnit << kClasses;  // 32 MiB
constexpr size_t kUnits = kRegion / kUnit;

// n rounded up to a multiple of to, a power of two.
constexpr uintptr_t RoundUp(uintptr_t n, uintptr_t to) { return (n + to - 1) & ~(to - 1); }

struct Free {
  Free* prev;
  Free* next;
};

// Of each unit of a region: whether a free block starts there, its class, and whether it
// was ever written.
struct Mark {
  uint8_t free : 1;
  uint8_t dirty : 1;
  uint8_t cls : 6;
};

struct Region {
  uintptr_t base;
  std::vector<Mark> marks;
  Mark& MarkOf(uintptr_t block) { return marks[(block - base) / kUnit]; }
};

constinit std::mutex mu;
constinit Free* lists[kClasses + 1] = {};
std::vector<Region>* regions = nullptr;  // made at the first block

int ClassOf(size_t bytes) { return std::countr_zero(std::bit_ceil((bytes + kUnit - 1) / kUnit)); }

Region& RegionOf(uintptr_t block) {
  const uintptr_t base = block & ~(uintptr_t{kRegion} - 1);
  for (Region& r : *regions) {
    if (r.base == base) return r;
  }
  RT::Fatal("assertion failed", __FILE__, __LINE__);  // not a block of ours
}

void Push(Region& r, uintptr_t block, int cls, bool dirty) {
  auto* f = reinterpret_cast<Free*>(block);
  f->prev = nullptr;
  f->next = lists[cls];
  if (f->next != nullptr) f->next->prev = f;
  lists[cls] = f;
  r.MarkOf(block) = Mark{1, dirty, static_cast<uint8_t>(cls)};
}

void Unlink(Region& r, uintptr_t block, int cls) {
  auto* f = reinterpret_cast<Free*>(block);
  if (f->prev != nullptr) {
    f->prev->next = f->next;
  } else {
    lists[cls] = f->next;
  }
  if (f->next != nullptr) f->next->prev = f->prev;
  r.MarkOf(block) = Mark{};
}

// A block of class cls, taken from the smallest free block that holds it.
void* Take(int cls) {
  int from = cls;
  while (from <= kClasses && lists[from] == nullptr) ++from;
  if (from > kClasses) {
    void* fresh = Memory::Map(kRegion, kRegion);
    if (fresh == nullptr) return nullptr;
    if (regions == nullptr) regions = new std::vector<Region>;
    regions->push_back({reinterpret_cast<uintptr_t>(fresh), std::vector<Mark>(kUnits)});
    from = kClasses;
    Push(regions->back(), reinterpret_cast<uintptr_t>(fresh), from, false);
  }
  const auto block = reinterpret_cast<uintptr_t>(lists[from]);
  Region& r = RegionOf(block);
  const bool dirty = r.MarkOf(block).dirty;
  Unlink(r, block, from);
  while (from > cls) {  // the upper halves stay free
    --from;
    Push(r, block + (kUnit << from), from, dirty);
  }
  // A block never written holds only the list links it had while free.
  memset(reinterpret_cast<void*>(block), 0, dirty ? kUnit << cls : sizeof(Free));
  return reinterpret_cast<void*>(block);
}

// Blocks come from the C heap when the address space was limited at the first block.
bool HeapOnly() {
  static const bool heapOnly = Memory::Limited();
  return heapOnly;
}

}  // namespace

void* Get(size_t bytes) {
  if (bytes < kUnit || HeapOnly()) return std::calloc(1, bytes);
  const int cls = ClassOf(bytes);
  if (cls >= kClasses) {
    const size_t size = RoundUp(bytes, kHuge);
    return size < bytes ? nullptr : Memory::Map(size, kHuge);
  }
  std::lock_guard<std::mutex> lock(mu);
  return Take(cls);
}

void Put(void* block, size_t bytes) {
  if (block == nullptr) return;
  if (bytes < kUnit || HeapOnly()) {
    std::free(block);
    return;
  }
  int cls = ClassOf(bytes);
  if (cls >= kClasses) {
    Memory::Unmap(block, RoundUp(bytes, kHuge));
    return;
  }
  std::lock_guard<std::mutex> lock(mu);
  auto at = reinterpret_cast<uintptr_t>(block);
  Region& r = RegionOf(at);
  while (cls < kClasses) {
    const uintptr_t buddy = r.base + ((at - r.base) ^ (kUnit << cls));
    const Mark m = r.MarkOf(buddy);
    if (!m.free || m.cls != cls) break;
    Unlink(r, buddy, cls);
    at = at < buddy ? at : buddy;
    ++cls;
  }
  Push(r, at, cls, true);
}

}  // namespace Pages
