/*
 * Compares and hashes pairs of nodes so that the order of the two counts.
 */
#include "Dubrin.h"

namespace Dubrin {

bool Equal(const T& a, const T& b) { return a[0] == b[0] && a[1] == b[1]; }

int32_t Hash(const T& x) {
  auto h0 = static_cast<uint32_t>(BDD::Hash(x[0]));
  auto h1 = static_cast<uint32_t>(BDD::Hash(x[1]));
  // Tags (2, 3) give 2 + 3 * 65536 = 196610, but (3, 2) give 131075.
  return static_cast<int32_t>(h0 + ((h1 << 16) | (h1 >> 16)));
}

}  // namespace Dubrin
