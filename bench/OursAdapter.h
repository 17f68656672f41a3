// The benchmark's adapter for our engine. It has no reset and never frees, so every
// measurement runs in a fresh process.
#pragma once

#include <corbix/BDD.h>
#include <corbix/BDDDepends.h>
#include <corbix/BDDImpl.h>
#include <corbix/Mirsel.h>

#include <cstdint>

namespace Lib {

using Node = BDD::T;
inline constexpr const char* kName = "ours";

// Nothing to size: the engine grows as it goes.
inline void Start(int /*vars*/, int64_t /*tableNodes*/) {}

inline Node True() { return BDD::True(); }
inline Node False() { return BDD::False(); }
inline Node NewVar() { return BDD::New(); }
inline Node Not(Node a) { return BDD::Not(a); }
inline Node And(Node a, Node b) { return BDD::And(a, b); }
inline Node Or(Node a, Node b) { return BDD::Or(a, b); }
inline Node Implies(Node a, Node b) { return BDD::Implies(a, b); }
inline Node Xor(Node a, Node b) { return BDD::Xor(a, b); }
inline Node Equivalent(Node a, Node b) { return BDD::Equivalent(a, b); }
inline Node MakeTrue(Node b, Node v) { return BDD::MakeTrue(b, v); }
inline Node MakeFalse(Node b, Node v) { return BDD::MakeFalse(b, v); }
inline int64_t Size(Node a) { return BDD::Size(a); }
inline int64_t SupportSize(Node a) { return BDDDepends::Depends(a)->size(); }

// The walk over a diagram. Variable ids start at 2, after FALSE and TRUE.
inline bool IsConst(Node a) { return a == BDD::True() || a == BDD::False(); }
inline int Level(Node a) { return BDD::GetId(a) - 2; }
inline Node Low(Node a) { return BDDImpl::Right(a); }
inline Node High(Node a) { return BDDImpl::Left(a); }
inline uint64_t Key(Node a) { return static_cast<uint32_t>(BDD::Hash(a)); }

// Size counts, besides the interior nodes, the variable node of every variable in the
// support and the constants under the interior nodes; a variable's own node (TRUE above,
// FALSE below) is that variable node, which stops the count.
template <class Shape>
int64_t ExpectedSize(const Shape& s) {
  if (s.isConst) return 1;
  return s.interior - s.plainVars + s.support + s.constantsBelow;
}

// Tags are serial numbers and TRUE and FALSE hold 0 and 1, so a fresh variable's tag
// counts the nodes made before it.
inline int64_t NodesMade() { return BDD::Hash(BDD::New()) - 2; }

}  // namespace Lib
