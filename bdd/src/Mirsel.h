// Sets of nodes; membership is node identity.
#pragma once

#include "BDD.h"
#include "Set.h"

namespace Mirsel {
using T = Set::T<BDD::Module>;
using Iterator = Set::Iterator<BDD::Module>;

// Whether both sets hold the same nodes.
bool Equal(const T& s1, const T& s2);
}  // namespace Mirsel

extern template class Set::T<BDD::Module>;
