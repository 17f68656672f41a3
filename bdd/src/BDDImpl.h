// The parts of a node, for clients that walk diagrams.
#pragma once

#include "BDD.h"

namespace BDDImpl {
BDD::T Left(BDD::T a);   // the TRUE child; a constant is its own child
BDD::T Right(BDD::T a);  // the FALSE child
// The variable node of a's top variable: a itself for a variable node.
BDD::T NodeVar(BDD::T v);
}  // namespace BDDImpl
