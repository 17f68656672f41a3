/*
 * Compares and hashes ordered pairs: tags 1, 2 hash to 0x20001, but 2, 1 to 0x10002.
 */
#include "Dubrin.h"

namespace Dubrin {

bool Equal(const T& a, const T& b) { return Module::Equal(a, b); }

int32_t Hash(const T& x) {
  auto h0 = static_cast<uint32_t>(BDD::Hash(x[0]));
  auto h1 = static_cast<uint32_t>(BDD::Hash(x[1]));
  return detail::Mix(h0, h1);
}

}  // namespace Dubrin
