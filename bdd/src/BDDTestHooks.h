// For tests only, and defined only in the engine's test build (CORBIX_TEST_HOOKS): the
// engine's counters, read and put where their limits can be reached, and the probes of its
// caches counted.
#pragma once

#include <stdint.h>

namespace BDDTestHooks {

void SetCounters(int32_t nextTag, int32_t nextId);
int32_t NextTag();
int32_t NextId();

// The probes of one operation's caches since the process started, and how many of them
// found their entry.
struct Probes {
  uint64_t probes = 0, hits = 0;
};
struct CacheCounts {
  Probes And, Or, Not, MakeTrue, MakeFalse;
};
CacheCounts Caches();

}  // namespace BDDTestHooks
