#include "Pages.h"

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "RT.h"

namespace Pages {
namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kPage = size_t{4} << 10;
constexpr size_t kStep = kHuge;                 // made usable at a time in a reserved range
constexpr size_t kFirstMap = size_t{64} << 10;  // the least a growing range maps at first

// Blocks of kUnit << c bytes, c < kClasses, come from regions of kRegion bytes by the
// buddy system: a block given back merges with its free buddy, so that the memory of many
// small blocks can serve one large one.
constexpr size_t kUnit = size_t{4} << 10;
constexpr int kClasses = 13;
constexpr size_t kRegion = kUnit << kClasses;  // 32 MiB
constexpr size_t kUnits = kRegion / kUnit;

// n rounded up to a multiple of to, a power of two.
constexpr uintptr_t RoundUp(uintptr_t n, uintptr_t to) { return (n + to - 1) & ~(to - 1); }

// Fresh zeroed memory aligned to align, in huge pages if the system grants them; with
// prot PROT_NONE, address space only.
void* Map(size_t size, size_t align, int prot = PROT_READ | PROT_WRITE) {
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (prot == PROT_NONE ? MAP_NORESERVE : 0);
  void* mapped = mmap(nullptr, size + align, prot, flags, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = RoundUp(start, align);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + size + align;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, size, MADV_HUGEPAGE);  // a hint: without it the pages are small
  return block;
}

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
    void* fresh = Map(kRegion, kRegion);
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

// Whether the process runs under a limit on its address space.
bool UnderLimit() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// The address space that the limit leaves free, or SIZE_MAX when that is not known.
// Read without the heap, which may be short.
size_t Headroom() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SIZE_MAX;
  char text[64];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return SIZE_MAX;
  text[n] = '\0';
  const uint64_t held = std::strtoull(text, nullptr, 10) * static_cast<uint64_t>(getpagesize());
  return held < limit.rlim_cur ? static_cast<size_t>(limit.rlim_cur - held) : 0;
}

// Blocks come from the C heap when the address space was limited at the first block.
bool HeapOnly() {
  static const bool heapOnly = UnderLimit();
  return heapOnly;
}

}  // namespace

bool Extend(Range& range, size_t bytes, size_t limit) {
  if (bytes > limit) return false;
  if (range.base == nullptr && !range.growing) {
    // The whole range at once, unless the address space is limited or the system refuses.
    if (!UnderLimit()) {
      range.reserved = RoundUp(limit, kHuge);
      range.base = static_cast<char*>(Map(range.reserved, kHuge, PROT_NONE));
    }
    if (range.base == nullptr) {
      range.reserved = 0;
      range.growing = true;
    }
  }
  if (!range.growing) {
    const size_t end = std::min(RoundUp(bytes, kStep), range.reserved);
    if (mprotect(range.base + range.usable, end - range.usable, PROT_READ | PROT_WRITE) != 0) {
      return false;
    }
    range.usable = end;
    return true;
  }
  // Doubling, but by no more than an eighth of the address space left, so that the other
  // ranges and the heap can still grow; else just what is needed.
  const size_t needed = RoundUp(bytes, kPage);
  const size_t most = RoundUp(limit, kPage);
  size_t wanted = std::max(range.usable, kFirstMap);
  wanted = std::min(wanted, RoundUp(Headroom() / 8, kPage));
  wanted = std::min(std::max(range.usable + wanted, needed), most);
  for (size_t size : {wanted, needed}) {
    void* block;
    if (range.base == nullptr) {
      block = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    } else {
      block = mremap(range.base, range.usable, size, MREMAP_MAYMOVE);
    }
    if (block == MAP_FAILED) continue;
    madvise(block, size, MADV_HUGEPAGE);  // a hint, as for every block
    range.base = static_cast<char*>(block);
    range.usable = size;
    return true;
  }
  return false;
}

void* Get(size_t bytes) {
  if (bytes < kUnit || HeapOnly()) return std::calloc(1, bytes);
  const int cls = ClassOf(bytes);
  if (cls >= kClasses) {
    const size_t size = RoundUp(bytes, kHuge);
    return size < bytes ? nullptr : Map(size, kHuge);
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
    munmap(block, RoundUp(bytes, kHuge));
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
