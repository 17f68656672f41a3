// For tests only: puts the engine's counters where their limits can be reached.
#pragma once

#include <stdint.h>

namespace BDDTestHooks {
void SetCounters(int32_t nextTag, int32_t nextId);
int32_t NextTag();
int32_t NextId();
}  // namespace BDDTestHooks
