// Reduced, ordered binary decision diagrams.
//
// Every Boolean function over the variables made so far has exactly one node, so two
// diagrams denote the same function exactly when they are the same node: Equal is identity
// and Hash is the node's tag, a serial number given when the node is made.
//
// Variables are ordered by creation; a later variable lies further from the top. Nodes,
// variables and their tables live until the process ends; nothing is ever freed.
//
// One thread at a time: only the numbering of nodes is locked. A node that is none (a
// default T) given to any routine here ends the process with the fatal report, as do the
// exhausted tag and variable counters.
//
// This header needs no C++ standard library: the self-check is built against it for a
// freestanding target.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "Text.h"

namespace BDDImpl {
struct Access;
}
namespace Dubrin {
struct Module;
}
namespace Ref {
struct Type;
template <class X>
struct Traits;
}  // namespace Ref
namespace Table {
template <class Key, class Value>
class T;
}

namespace BDD {

// A node. Copying a T copies the reference; == is node identity.
class T {
 public:
  constexpr T() noexcept = default;  // none
  bool IsNone() const noexcept { return bits_ == 0; }
  friend constexpr bool operator==(T a, T b) noexcept { return a.bits_ == b.bits_; }

 private:
  friend struct BDDImpl::Access;
  friend struct Dubrin::Module;  // the tag, inline in the engine's tables
  constexpr explicit T(uint32_t bits) noexcept : bits_(bits) {}
  uint32_t bits_ = 0;  // the tag plus one; 0 is none
};

// The interface as a key module of the generic containers: identity and tag.
struct Module {
  using T = BDD::T;
  static bool Equal(T a, T b);
  static int32_t Hash(T a);
};

// Names for diagrams, given to Format.
using TextTable = Table::T<Module, Text::Module>;

T True();
T False();
// A new variable, after every variable made so far. The name is only for Format; it is
// never looked up, so two variables may share one. None is allowed.
T New(const Text::T& name = Text::T());

T Not(T a);
T And(T a, T b);
T Or(T a, T b);
T Implies(T a, T b);
T Xor(T a, T b);
T Equivalent(T a, T b);

// b with the variable of v (v's top variable) set to TRUE, or to FALSE.
T MakeTrue(T b, T v);
T MakeFalse(T b, T v);

// The diagram as a formula: "TRUE", "FALSE", a variable's name, or
// "n && (<TRUE side>) || (<FALSE side>) && ~n" with n the id of the node's variable. A
// name in symtab for a itself (never for a node below it) wins over every rule.
Text::T Format(T a, const TextTable* symtab = nullptr);

bool Equal(T a, T b);
int32_t Hash(T a);
// The id of a's top variable: FALSE 0, TRUE 1, variables 2, 3, ... in creation order.
int32_t GetId(T a);
// The number of distinct objects a reaches: interior nodes, variable nodes, constants.
int32_t Size(T a);

inline bool Module::Equal(T a, T b) { return BDD::Equal(a, b); }
inline int32_t Module::Hash(T a) { return BDD::Hash(a); }

}  // namespace BDD

// Nodes as references of any type: a variable node or a constant is of the subtype
// BDDImpl.Root of BDD.T.
template <>
struct Ref::Traits<BDD::T> {
  static const Ref::Type* Static();
  static const Ref::Type* Dynamic(BDD::T a);
  static uintptr_t Pack(BDD::T a);
  static BDD::T Unpack(uintptr_t bits);
};
