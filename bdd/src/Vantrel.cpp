/*
 * Provides the single instantiation that the header's extern template declaration refers to.
 */
#include "Vantrel.h"

template class Table::Default<BDD::Module, Ref::Module>;
