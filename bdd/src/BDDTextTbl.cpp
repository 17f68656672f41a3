/*
 * Instantiates the node-to-text table that the header declares extern, once for all its users.
 */
#include "BDDTextTbl.h"

template class Table::Default<BDD::Module, Text::Module>;
