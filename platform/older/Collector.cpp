/*
 * Holds the one definition of each setting, with its value until a program assigns another.
 */
#include "Collector.h"

namespace Collector {
bool incremental = true;
bool generational = true;
float gcRatio = 1.0f;
}  // namespace Collector
