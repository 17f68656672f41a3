// Memory from the operating system: fresh zeroed mappings, ranges of address space that
// are made usable as they fill, and the limit on the process's address space. Safe from
// any thread; a Range is its owner's to guard.
#pragma once

#include <stddef.h>

namespace Memory {

// size bytes of fresh zeroed memory at a multiple of align (a power of two), in huge pages
// where the system grants them; null when refused.
void* Map(size_t size, size_t align);
// Gives back what Map(size, ...) returned.
void Unmap(void* block, size_t size);

// Whether the process runs under a limit on its address space (RLIMIT_AS).
bool Limited();

// Address space made usable from its start as it fills. Without a limit on address space
// the whole of it is reserved at the first Extend, in huge pages where granted, and never
// moves: none of it counts against the system's memory until used. Under a limit, or when
// the reservation is refused, only what is used is mapped, and growing it may move it
// (geometrically, but by at most an eighth of the address space left, so that the rest of
// the process can still grow).
struct Range {
  char* base = nullptr;
  size_t usable = 0;    // bytes from base, zeroed when first made usable
  size_t reserved = 0;  // bytes held at base; 0 while the range grows by remapping
  bool growing = false;
};
// Makes at least bytes of range usable, of a range of at most limit bytes; false when the
// system refuses.
bool Extend(Range& range, size_t bytes, size_t limit);

}  // namespace Memory
