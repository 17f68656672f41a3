// Tables from node to a reference of any type: the store of the default node set.
#pragma once

#include "BDD.h"
#include "Ref.h"
#include "Table.h"

namespace Vantrel {
using T = Table::T<BDD::Module, Ref::Module>;
using Public = Table::Public<BDD::Module, Ref::Module>;
using Default = Table::Default<BDD::Module, Ref::Module>;
using Iterator = Table::Iterator<BDD::Module, Ref::Module>;
}  // namespace Vantrel

extern template class Table::Default<BDD::Module, Ref::Module>;
