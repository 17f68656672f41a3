/*
 * Instantiates the pair-to-node table and its iterator, which the header declares extern.
 */
#include "BDDTripleHash.h"

template class ProcTable::Default<Dubrin::Module, BDD::Module>;
template class ProcTable::DefaultIterator<Dubrin::Module, BDD::Module>;
