// The table from pair to node: the one instance of ProcTable, keyed by Dubrin pairs.
#pragma once

#include "BDD.h"
#include "Dubrin.h"
#include "ProcTable.h"

namespace BDDTripleHash {

using T = ProcTable::T<Dubrin::Module, BDD::Module>;
using Public = ProcTable::Public<Dubrin::Module, BDD::Module>;
using Default = ProcTable::Default<Dubrin::Module, BDD::Module>;
using Iterator = ProcTable::Iterator<Dubrin::Module, BDD::Module>;
using DefaultIterator = ProcTable::DefaultIterator<Dubrin::Module, BDD::Module>;

using ProcTable::Get;
using ProcTable::Put;

}  // namespace BDDTripleHash

extern template class ProcTable::Default<Dubrin::Module, BDD::Module>;
extern template class ProcTable::DefaultIterator<Dubrin::Module, BDD::Module>;
