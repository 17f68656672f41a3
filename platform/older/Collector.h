// The collector's settings of the older toolchain. Programs set them at start-up; this
// platform's memory needs no collector, so nothing reads them.
#pragma once

namespace Collector {
extern bool incremental;
extern bool generational;
extern float gcRatio;
}  // namespace Collector
