// The support of a diagram.
#pragma once

#include <memory>

#include "BDD.h"
#include "Mirsel.h"

namespace BDDDepends {
// The variable nodes on which b depends: a new set, the caller's.
std::unique_ptr<Mirsel::T> Depends(BDD::T b);
}  // namespace BDDDepends
