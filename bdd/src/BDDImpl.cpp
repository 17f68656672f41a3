// The engine: nodes, variables and their tables, and the operations that build diagrams.
//
// Every operation has the same skeleton: terminal rules, which touch no table; one probe
// of a cache of the first operand's top variable; the recursion, TRUE side first; the
// collapse of two equal results (not in negation, whose results never are); the
// find-or-make step; one cache entry. The recursion only reaches variables strictly later
// than the top variable, so it never touches the cache that was probed: the entry goes
// straight into the chain that the probe walked.
//
// Layout: a node's tag is its serial number and, plus one, its handle and its index in
// the node arena, so a node is 12 bytes and keys and values in the tables are 32-bit. A
// variable's name and tables live in its record, indexed by its id.

#include "BDDImpl.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "BDDDepends.h"
#include "BDDTestHooks.h"
#include "BDDTextTbl.h"
#include "BDDTripleHash.h"
#include "MirselDef.h"
#include "Pages.h"
#include "RT.h"
#include "Ref.h"
#include "Stack.h"

namespace BDDImpl {

enum class Op : uint8_t { And, Not, Or, MakeTrue, MakeFalse };
constexpr size_t kOps = static_cast<size_t>(Op::MakeFalse) + 1;
using Pair = Dubrin::T;

struct Access {
  static constexpr uint32_t Bits(BDD::T a) { return a.bits_; }
  static constexpr BDD::T Handle(uint32_t bits) { return BDD::T(bits); }
  static uint32_t& BitsOf(BDD::T& a) { return a.bits_; }
};

namespace {

using BDD::T;

constexpr T kTrue = Access::Handle(1);   // tag 0
constexpr T kFalse = Access::Handle(2);  // tag 1

// A node as its operations see it: its children and the id of its top variable. A
// variable node and a constant are their own top variable.
struct Node {
  T l;
  T r;
  int32_t id;
};

// A variable or a constant (the type BDDImpl.Root of the engine's nodes): its node, its
// name, its unique table keyed by pairs of children and one cache for each operation. The
// constants have no tables.
struct Root {
  T self;
  Text::T name;
  BDDTripleHash::Default tab;
  BDDTripleHash::Default cache[kOps];
};

// Nodes by handle (tag + 1, up to 2^31), variable records by id (up to 2^31 - 1). The
// variable records hold objects of the heap (texts, tables), so they stay in the heap,
// where a leak checker looks for references; they never move.
constinit Pages::Records<Node, (uint64_t{1} << 31) + 1, 14> nodes;
constinit Pages::ChunkedRecords<Root, (uint64_t{1} << 31) - 1, 10, Pages::HeapMemory> roots;

// The lock of node numbering: held only for a few instructions (and a rare growth of the
// nodes' range), so a spin lock, which keeps the call to the system's mutex off the path
// that makes every node.
class SpinLock {
 public:
  void lock() {
    while (held_.test_and_set(std::memory_order_acquire)) {
      while (held_.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { held_.clear(std::memory_order_release); }

 private:
  std::atomic_flag held_;
};

constinit SpinLock mu;
constinit int32_t nextTag = 0;
constinit int32_t nextId = 2;

Node& NodeOf(T a) { return nodes[Access::Bits(a)]; }
Root& RootOf(int32_t id) { return roots[static_cast<uint32_t>(id)]; }
// A variable node or a constant, as opposed to an interior node.
bool IsRoot(T a) { return RootOf(NodeOf(a).id).self == a; }

// A new node with the next tag, given out only while the counter has not wrapped. All of
// it under mu, so that threads that number nodes at once never write a record while
// another grows (and may move) the range.
T NewNode(int32_t id, T l, T r) {
  std::lock_guard<SpinLock> lock(mu);
  RT_CHECK(nextTag >= 0, "value out of range: node tags exhausted");
  const uint32_t bits = static_cast<uint32_t>(nextTag) + 1;
  nextTag = static_cast<int32_t>(bits);  // past 2^31 - 1 it wraps to -2^31
  nodes.Reach(bits);
  nodes[bits] = Node{l, r, id};
  return Access::Handle(bits);
}

// The slot of a variable record, to be constructed in place.
Root* RootSlot(int32_t id) {
  roots.Reach(static_cast<uint32_t>(id));
  return &roots[static_cast<uint32_t>(id)];
}

// At start-up, before any other thread: a constant is its own children.
T NewConstant(int32_t id) {
  T c = NewNode(id, T(), T());
  NodeOf(c).l = NodeOf(c).r = c;
  new (RootSlot(id)) Root{c, {}, {}, {}};
  return c;
}

// The engine's module initialisation: TRUE takes tag 0, FALSE tag 1. It runs before the
// static initialisation of any other translation unit.
struct Init {
  Init() {
    NewConstant(1);
    NewConstant(0);
  }
};
__attribute__((init_priority(101))) Init init;

void CheckNode(T a, const char* file, int line) {
  if (a.IsNone()) RT::Fatal("null node", file, line);
}
#define CHECK_NODE(a) CheckNode((a), __FILE__, __LINE__)

BDDTripleHash::Default& CacheOf(T a, Op op) {
  return RootOf(NodeOf(a).id).cache[static_cast<int>(op)];
}

using Probe = BDDTripleHash::Default::Probe;
using Head = BDDTripleHash::Default::Head;

#ifdef CORBIX_TEST_HOOKS
constinit BDDTestHooks::Probes probed[kOps];
#endif

// The probe of op's cache of a's top variable for the key (a, b); the engine's test build
// counts it.
template <Op op>
Probe ProbeCache(T a, T b) {
  Probe probe = CacheOf(a, op).Find(Pair{{a, b}});
#ifdef CORBIX_TEST_HOOKS
  ++probed[static_cast<int>(op)].probes;
  probed[static_cast<int>(op)].hits += probe.found;
#endif
  return probe;
}

// The one node with top variable id and children l and r: found in the variable's unique
// table, or made and entered there.
T FindOrMake(int32_t id, T l, T r) {
  BDDTripleHash::Default& tab = RootOf(id).tab;
  const Pair key{{l, r}};
  auto probe = tab.Find(key);
  if (probe.found) return probe.value;
  T n = NewNode(id, l, r);
  tab.Enter(probe.head, key, n);
  return n;
}

// Each operation is two routines: the first answers the terminal cases and probes the
// cache; on a miss it hands over, as a tail call, to the second, which recurses on the two
// sides and keeps only the operands, the chain head that the probe walked and the TRUE side's
// result across its calls. The table work after the recursion is again a tail call. So a level of
// the recursion costs the stack only the second routine's small frame. The second routine
// first checks that the stack has room for the level (Stack.h), as every recursion here does.

// The result from the two sides, entered in the cache that the probe missed. Negation
// needs no collapse: the negations of two different children differ.
template <Op op>
[[gnu::noinline]] T Finish(T a, T b, Head head, T l, T r) {
  T result = op != Op::Not && l == r ? l : FindOrMake(NodeOf(a).id, l, r);
  CacheOf(a, op).Enter(head, Pair{{a, b}}, result);
  return result;
}

template <Op op>
T Apply(T b1, T b2);

// Makes the optimiser forget what it derived from the nodes before a recursive call, so
// that it reads their children again afterwards instead of keeping addresses in registers
// that every frame would have to save.
inline void Forget(T& a) { asm volatile("" : "+r"(Access::BitsOf(a))); }
inline void Forget(T& a, T& b) {
  Forget(a);
  Forget(b);
}

template <Op op>
[[gnu::noinline]] T ExpandApply(T b1, T b2, Head head) {
  Stack::Check();
  T l, r;
  if (NodeOf(b1).id == NodeOf(b2).id) {
    l = Apply<op>(NodeOf(b1).l, NodeOf(b2).l);
    Forget(b1, b2);
    r = Apply<op>(NodeOf(b1).r, NodeOf(b2).r);
  } else {
    l = Apply<op>(NodeOf(b1).l, b2);
    Forget(b1, b2);
    r = Apply<op>(NodeOf(b1).r, b2);
  }
  return Finish<op>(b1, b2, head, l, r);
}

template <Op op>
[[gnu::noinline]] T Apply(T b1, T b2) {
  static_assert(op == Op::And || op == Op::Or);
  constexpr T kZero = op == Op::And ? kFalse : kTrue;  // absorbs
  constexpr T kOne = op == Op::And ? kTrue : kFalse;   // neutral
  if (b2 == b1) return b1;
  if (b1 == kZero || b2 == kZero) return kZero;
  if (b2 == kOne) return b1;
  if (b1 == kOne) return b2;

  if (NodeOf(b2).id < NodeOf(b1).id) std::swap(b1, b2);  // Order: equal ids keep theirs
  Probe probe = ProbeCache<op>(b1, b2);
  if (probe.found) return probe.value;
  return ExpandApply<op>(b1, b2, probe.head);
}

T Negate(T a);

[[gnu::noinline]] T ExpandNegate(T a, Head head) {
  Stack::Check();
  T l = Negate(NodeOf(a).l);
  Forget(a);
  T r = Negate(NodeOf(a).r);
  return Finish<Op::Not>(a, kTrue, head, l, r);
}

[[gnu::noinline]] T Negate(T a) {
  if (a == kTrue) return kFalse;
  if (a == kFalse) return kTrue;

  Probe probe = ProbeCache<Op::Not>(a, kTrue);
  if (probe.found) return probe.value;
  return ExpandNegate(a, probe.head);
}

template <Op op>
T Restrict(T b, T v, int32_t w);

template <Op op>
[[gnu::noinline]] T ExpandRestrict(T b, T v, int32_t w, Head head) {
  Stack::Check();
  T l = Restrict<op>(NodeOf(b).l, v, w);
  Forget(b);
  T r = Restrict<op>(NodeOf(b).r, v, w);
  return Finish<op>(b, v, head, l, r);
}

// b with the variable of id w set; v, the node that names it, keys the cache.
template <Op op>
[[gnu::noinline]] T Restrict(T b, T v, int32_t w) {
  static_assert(op == Op::MakeTrue || op == Op::MakeFalse);
  if (b == kTrue || b == kFalse) return b;
  const Node& n = NodeOf(b);
  if (w < n.id) return b;
  if (w == n.id) return op == Op::MakeTrue ? n.l : n.r;

  Probe probe = ProbeCache<op>(b, v);
  if (probe.found) return probe.value;
  return ExpandRestrict<op>(b, v, w, probe.head);
}

void AppendId(std::string& out, int32_t id) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, id);
  out.append(digits, end);
}

// The text of a, without a name table, appended to out.
void Render(T a, std::string& out) {
  if (a == kTrue) {
    out += "TRUE";
    return;
  }
  if (a == kFalse) {
    out += "FALSE";
    return;
  }
  const Node& n = NodeOf(a);
  if (IsRoot(a)) {
    const Text::T& name = RootOf(n.id).name;
    if (!name.IsNone()) {
      out.append(name.Chars(), name.Length());
      return;
    }
  }
  Stack::Check();
  AppendId(out, n.id);
  out += " && (";
  Render(n.l, out);
  out += ") || (";
  Render(n.r, out);
  out += ") && ~";
  AppendId(out, n.id);
}

// The walk under Size and Depends: visit(b, root) once for every node b that it reaches, in
// depth-first order (a node, its top variable's node, its FALSE side, its TRUE side); root
// says that b is a variable's node or a constant, where a path ends. As in the operations,
// a level keeps only its node across its calls, and the TRUE side is a tail call.
template <class Visit>
class Walker {
 public:
  explicit Walker(Visit visit) : visit_(visit) { seen_.init(0); }

  [[gnu::noinline]] void From(T b) {
    if (!Enter(b)) return;
    Stack::Check();
    From(RootOf(NodeOf(b).id).self);
    Forget(b);
    From(NodeOf(b).r);
    Forget(b);
    From(NodeOf(b).l);
  }

 private:
  // Visits b if it is reached for the first time; true if it then has sides to walk.
  [[gnu::noinline]] bool Enter(T b) {
    if (seen_.insert(b)) return false;
    const bool root = IsRoot(b);
    visit_(b, root);
    return !root;
  }

  MirselDef::T seen_;
  Visit visit_;
};

template <class Visit>
void Walk(T a, Visit visit) {
  Stack::Enter();
  Walker<Visit>(visit).From(a);
}

constinit const Ref::Type nodeType = {"BDD.T", nullptr, nullptr, nullptr};
constinit const Ref::Type rootType = {"BDDImpl.Root", &nodeType, nullptr, nullptr};

}  // namespace

T Left(T a) {
  CHECK_NODE(a);
  return NodeOf(a).l;
}

T Right(T a) {
  CHECK_NODE(a);
  return NodeOf(a).r;
}

T NodeVar(T v) {
  CHECK_NODE(v);
  Root& top = RootOf(NodeOf(v).id);
  T found;
  if (BDDTripleHash::Get(top.tab, Pair{{kTrue, kFalse}}, found)) return found;
  return top.self;  // a constant: it has no table
}

}  // namespace BDDImpl

namespace BDD {

using namespace BDDImpl;  // NOLINT(google-build-using-namespace): the module's own names

T True() { return kTrue; }
T False() { return kFalse; }

T New(const Text::T& name) {
  int32_t id = nextId;
  T v = NewNode(id, kTrue, kFalse);
  Root& root = *new (RootSlot(id)) Root{v, name, {}, {}};
  root.tab.init(128);
  for (BDDTripleHash::Default& cache : root.cache) cache.init(64);
  BDDTripleHash::Put(root.tab, Pair{{kTrue, kFalse}}, v);
  // Tested only now: the variable with the last id is made but never returned.
  RT_CHECK(static_cast<int32_t>(static_cast<uint32_t>(nextId) + 1) >= 0,
           "value out of range: variable ids exhausted");
  ++nextId;
  return v;
}

int32_t GetId(T a) {
  CHECK_NODE(a);
  return NodeOf(a).id;
}

int32_t Hash(T a) {
  CHECK_NODE(a);
  return static_cast<int32_t>(Access::Bits(a) - 1);
}

T And(T a, T b) {
  CHECK_NODE(a);
  CHECK_NODE(b);
  Stack::Enter();
  return Apply<Op::And>(a, b);
}

T Or(T a, T b) {
  CHECK_NODE(a);
  CHECK_NODE(b);
  Stack::Enter();
  return Apply<Op::Or>(a, b);
}

T Not(T a) {
  CHECK_NODE(a);
  Stack::Enter();
  return Negate(a);
}

T MakeTrue(T b, T v) {
  CHECK_NODE(b);
  CHECK_NODE(v);
  Stack::Enter();
  return Restrict<Op::MakeTrue>(b, v, NodeOf(v).id);
}

T MakeFalse(T b, T v) {
  CHECK_NODE(b);
  CHECK_NODE(v);
  Stack::Enter();
  return Restrict<Op::MakeFalse>(b, v, NodeOf(v).id);
}

Text::T Format(T a, const TextTable* symtab) {
  CHECK_NODE(a);
  if (symtab != nullptr) {
    Text::T named;
    if (symtab->get(a, named)) return named;
  }
  if (a == kTrue) return "TRUE";
  if (a == kFalse) return "FALSE";
  if (IsRoot(a) && !RootOf(NodeOf(a).id).name.IsNone()) return RootOf(NodeOf(a).id).name;
  // Short of memory, the runtime's new-handler ends the process; a text longer than a
  // string can hold throws instead.
  std::string text;
  Stack::Enter();
  try {
    Render(a, text);
  } catch (const std::length_error&) {
    RT::Fatal("out of memory", __FILE__, __LINE__);
  }
  return Text::T(text.data(), text.size());
}

int32_t Size(T a) {
  CHECK_NODE(a);
  uint32_t res = 0;
  Walk(a, [&](T, bool) { ++res; });
  RT_RANGE(res <= INT32_MAX);
  return static_cast<int32_t>(res);
}

}  // namespace BDD

namespace BDDDepends {

std::unique_ptr<Mirsel::T> Depends(BDD::T b) {
  using namespace BDDImpl;  // NOLINT(google-build-using-namespace)
  CHECK_NODE(b);
  auto res = std::make_unique<MirselDef::T>();
  res->init(0);
  Walk(b, [vars = res.get()](BDD::T a, bool root) {
    if (root && a != kTrue && a != kFalse) vars->insert(a);
  });
  return res;
}

}  // namespace BDDDepends

#ifdef CORBIX_TEST_HOOKS
namespace BDDTestHooks {

void SetCounters(int32_t nextTag, int32_t nextId) {
  BDDImpl::nextTag = nextTag;
  BDDImpl::nextId = nextId;
}

int32_t NextTag() { return BDDImpl::nextTag; }
int32_t NextId() { return BDDImpl::nextId; }

CacheCounts Caches() {
  using BDDImpl::Op;
  auto of = [](Op op) { return BDDImpl::probed[static_cast<int>(op)]; };
  return {of(Op::And), of(Op::Or), of(Op::Not), of(Op::MakeTrue), of(Op::MakeFalse)};
}

}  // namespace BDDTestHooks
#endif

const Ref::Type* Ref::Traits<BDD::T>::Static() { return &BDDImpl::nodeType; }

const Ref::Type* Ref::Traits<BDD::T>::Dynamic(BDD::T a) {
  if (a.IsNone()) return nullptr;
  return BDDImpl::IsRoot(a) ? &BDDImpl::rootType : &BDDImpl::nodeType;
}

uintptr_t Ref::Traits<BDD::T>::Pack(BDD::T a) { return BDDImpl::Access::Bits(a); }

BDD::T Ref::Traits<BDD::T>::Unpack(uintptr_t bits) {
  return BDDImpl::Access::Handle(static_cast<uint32_t>(bits));
}
