// Tables from node to text, the names that Format may be given.
#pragma once

#include "BDD.h"
#include "Table.h"
#include "Text.h"

namespace BDDTextTbl {
using T = Table::T<BDD::Module, Text::Module>;
using Public = Table::Public<BDD::Module, Text::Module>;
using Default = Table::Default<BDD::Module, Text::Module>;
using Iterator = Table::Iterator<BDD::Module, Text::Module>;
}  // namespace BDDTextTbl

extern template class Table::Default<BDD::Module, Text::Module>;
