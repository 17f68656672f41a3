// The default node set, kept in a Vantrel table.
#pragma once

#include "BDD.h"
#include "Mirsel.h"
#include "SetDef.h"
#include "Vantrel.h"

namespace MirselDef {
using T = SetDef::T<BDD::Module>;
using Public = SetDef::Public<BDD::Module>;
}  // namespace MirselDef

extern template class SetDef::T<BDD::Module>;
