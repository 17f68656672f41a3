// Zeroed memory for the engine's arrays. The engine reads its nodes and tables at random,
// so every lookup costs a translation of its address as well as the load: blocks of 4 KiB
// and more lie in huge pages, which cut that cost where the system grants them. Blocks up
// to 16 MiB are kept for reuse when given back (a buddy system, so freed small blocks can
// serve a large one); larger ones go back to the system. Safe from any thread.
#pragma once

#include <stddef.h>

namespace Pages {

// At least bytes of zeroed memory, or null when there is none.
void* Get(size_t bytes);
// Gives back what Get(bytes) returned.
void Put(void* block, size_t bytes);

}  // namespace Pages
