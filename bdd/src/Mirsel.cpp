/*
 * Instantiates the set of nodes and forwards its equality to the generic Set.
 */
#include "Mirsel.h"

template class Set::T<BDD::Module>;

namespace Mirsel {
bool Equal(const T& s1, const T& s2) { return Set::Equal(s1, s2); }
}  // namespace Mirsel
