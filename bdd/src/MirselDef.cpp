/*
 * Instantiates the default node set that the header declares extern.
 */
#include "MirselDef.h"

template class SetDef::T<BDD::Module>;
