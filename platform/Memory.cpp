#include "Memory.h"

#include <fcntl.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace Memory {
namespace {

constexpr size_t kPage = size_t{4} << 10;
constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kStep = kHuge;                 // made usable at a time in a reserved range
constexpr size_t kFirstMap = size_t{64} << 10;  // the least a growing range maps at first

// n rounded up to a multiple of to, a power of two.
constexpr uintptr_t RoundUp(uintptr_t n, uintptr_t to) { return (n + to - 1) & ~(to - 1); }

// Like Map; with prot PROT_NONE, address space only.
void* MapAligned(size_t size, size_t align, int prot) {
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

// The limit on the process's address space; RLIM_INFINITY when there is none.
rlim_t Limit() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

// The address space that the limit leaves free, or SIZE_MAX when that is not known.
// Read without the heap, which may be short.
size_t Headroom() {
  const rlim_t limit = Limit();
  if (limit == RLIM_INFINITY) return SIZE_MAX;
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SIZE_MAX;
  char text[64];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return SIZE_MAX;
  text[n] = '\0';
  const uint64_t held = std::strtoull(text, nullptr, 10) * static_cast<uint64_t>(getpagesize());
  return held < limit ? static_cast<size_t>(limit - held) : 0;
}

}  // namespace

void* Map(size_t size, size_t align) {
  return size + align < size ? nullptr : MapAligned(size, align, PROT_READ | PROT_WRITE);
}

void Unmap(void* block, size_t size) { munmap(block, size); }

bool Limited() { return Limit() != RLIM_INFINITY; }

bool Extend(Range& range, size_t bytes, size_t limit) {
  if (bytes > limit) return false;
  if (range.base == nullptr && !range.growing) {
    if (!Limited()) {
      range.reserved = RoundUp(limit, kHuge);
      range.base = static_cast<char*>(MapAligned(range.reserved, kHuge, PROT_NONE));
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
  // Doubling, but by no more than an eighth of the address space left; else just what is
  // needed.
  const size_t needed = RoundUp(bytes, kPage);
  const size_t growth = std::min(std::max(range.usable, kFirstMap), RoundUp(Headroom() / 8, kPage));
  const size_t wanted = std::min(std::max(range.usable + growth, needed), RoundUp(limit, kPage));
  for (size_t size : {wanted, needed}) {
    void* block = range.base == nullptr ? mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                                        : mremap(range.base, range.usable, size, MREMAP_MAYMOVE);
    if (block == MAP_FAILED) continue;
    madvise(block, size, MADV_HUGEPAGE);
    range.base = static_cast<char*>(block);
    range.usable = size;
    return true;
  }
  return false;
}

}  // namespace Memory
