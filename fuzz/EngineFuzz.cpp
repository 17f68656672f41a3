// Fuzzes the engine. An input is a program of engine calls on eight registers over at most
// ten variables; each result is checked against its truth table over all 2^10 assignments,
// which this file computes without the engine, and against a plain walk of the diagram.
//
// The engine never frees or resets anything and one process runs many inputs, so the ten
// variables are made once per process (by the first New calls) and later New calls reuse
// them, and what is remembered across inputs is capped.

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "BDD.h"
#include "BDDDepends.h"
#include "BDDImpl.h"
#include "BDDTestHooks.h"
#include "Check.h"
#include "Input.h"
#include "Mirsel.h"
#include "Text.h"

namespace {

using BDD::T;

constexpr int kVars = 10;
constexpr int kRegs = 8;
using Truth = std::bitset<1 << kVars>;  // bit a: the value under assignment a

// Variable k's function: bit a is bit k of a.
const Truth& Column(int k) {
  static const std::array<Truth, kVars> columns = [] {
    std::array<Truth, kVars> c;
    for (int i = 0; i < kVars; ++i) {
      for (uint32_t a = 0; a < c[i].size(); ++a) c[i][a] = (a >> i) & 1;
    }
    return c;
  }();
  return columns[k];
}

const Truth kAll = Truth().set();

struct Var {
  T node;
  int32_t id;
  Truth column;
  bool named;
  std::string name;
};

// What lives as long as the process, like the engine's nodes.
struct World {
  std::vector<Var> vars;  // in creation order, which is the variable order
  std::map<int32_t, int> byId;
  std::map<std::string, int> byName;  // distinct names, so a name is one variable
  // Canonicity: one node per truth table and one truth table per node, for every node seen.
  std::unordered_map<Truth, int32_t> nodeOf;
  std::unordered_map<int32_t, Truth> tableOf;
  static constexpr size_t kRemembered = size_t{1} << 18;
};
World& W() {
  static World* w = new World;
  return *w;
}

bool IsConstant(T a) { return a == BDD::True() || a == BDD::False(); }

const Var& VarOfId(int32_t id) {
  auto it = W().byId.find(id);
  CHECK(it != W().byId.end(), "id %d is no variable made here", id);
  return W().vars[it->second];
}

// Whether f depends on variable k.
bool DependsOn(const Truth& f, int k) {
  const Truth& c = Column(k);
  return (((f & c) >> (1u << k)) ^ (f & ~c)).any();
}

// f with variable k set.
Truth Cofactor(const Truth& f, int k, bool value) {
  const Truth& c = Column(k);
  const size_t s = size_t{1} << k;
  if (value) return (f & c) | ((f & c) >> s);
  return (f & ~c) | ((f & ~c) << s);
}

// The node invariants of a and everything below it, and its truth table read off the
// diagram. A node whose table is remembered was checked before: nodes never change.
Truth Verify(T a, std::unordered_map<int32_t, Truth>& walked) {
  CHECK(!a.IsNone(), "a result is none");
  const int32_t tag = BDD::Hash(a);
  World& w = W();
  if (auto it = w.tableOf.find(tag); it != w.tableOf.end()) return it->second;
  if (auto it = walked.find(tag); it != walked.end()) return it->second;

  CHECK(tag >= 0 && tag < BDDTestHooks::NextTag(), "tag %d, next tag %d", tag,
        BDDTestHooks::NextTag());
  Truth t;
  if (IsConstant(a)) {
    const bool isTrue = a == BDD::True();
    CHECK(tag == (isTrue ? 0 : 1) && BDD::GetId(a) == (isTrue ? 1 : 0), "constant tag %d", tag);
    CHECK(BDDImpl::Left(a) == a && BDDImpl::Right(a) == a && BDDImpl::NodeVar(a) == a,
          "constant's parts");
    t = isTrue ? kAll : Truth();
  } else {
    const int32_t id = BDD::GetId(a);
    const Var& v = VarOfId(id);
    const T l = BDDImpl::Left(a), r = BDDImpl::Right(a);
    CHECK(BDDImpl::NodeVar(a) == v.node, "node %d: its variable node", tag);
    if (a == v.node) {
      CHECK(l == BDD::True() && r == BDD::False(), "variable %d's children", id);
    } else {
      CHECK(!(l == r), "node %d has two equal children", tag);
      CHECK(BDD::Hash(v.node) < tag, "node %d is older than its variable", tag);
    }
    for (T c : {l, r}) {
      CHECK(IsConstant(c) || BDD::GetId(c) > id, "node %d (id %d): child of id %d", tag, id,
            BDD::GetId(c));
      CHECK(BDD::Hash(c) < tag, "node %d: child %d is younger", tag, BDD::Hash(c));
    }
    t = a == v.node ? v.column : (v.column & Verify(l, walked)) | (~v.column & Verify(r, walked));
  }

  if (auto it = w.nodeOf.find(t); it != w.nodeOf.end()) {
    CHECK(it->second == tag, "nodes %d and %d have one truth table", it->second, tag);
  } else if (w.nodeOf.size() < World::kRemembered) {
    w.nodeOf.emplace(t, tag);
    w.tableOf.emplace(tag, t);
  } else {
    walked.emplace(tag, t);
  }
  return t;
}

Truth Verify(T a) {
  std::unordered_map<int32_t, Truth> walked;  // once nothing more is remembered
  return Verify(a, walked);
}

// Size as a plain walk: every object reached once; a variable node or a constant is
// counted without what lies below it.
int32_t PlainSize(T a) {
  std::set<int32_t> seen;
  auto visit = [&](auto& self, T b) -> void {
    if (!seen.insert(BDD::Hash(b)).second) return;
    if (IsConstant(b) || BDDImpl::NodeVar(b) == b) return;
    self(self, BDDImpl::NodeVar(b));
    self(self, BDDImpl::Left(b));
    self(self, BDDImpl::Right(b));
  };
  visit(visit, a);
  return static_cast<int32_t>(seen.size());
}

// The tags of the variable nodes in a.
std::set<int32_t> PlainDepends(T a) {
  std::set<int32_t> vars;
  std::set<int32_t> seen;
  auto visit = [&](auto& self, T b) -> void {
    if (IsConstant(b) || !seen.insert(BDD::Hash(b)).second) return;
    vars.insert(BDD::Hash(BDDImpl::NodeVar(b)));
    if (BDDImpl::NodeVar(b) == b) return;
    self(self, BDDImpl::Left(b));
    self(self, BDDImpl::Right(b));
  };
  visit(visit, a);
  return vars;
}

// The value of Format's text as a formula: && binds tighter than ||, ~ tighter still;
// a number is a variable's id, a word its name, "()" and the empty text the empty name.
class Formula {
 public:
  explicit Formula(std::string text) : s_(std::move(text)) {}

  Truth Value() {
    if (s_.empty()) return Named("");
    Truth t = Or();
    CHECK(pos_ == s_.size(), "text left at %zu: %s", pos_, s_.c_str());
    return t;
  }

 private:
  bool Eat(const char* token) {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    size_t n = std::char_traits<char>::length(token);
    if (s_.compare(pos_, n, token) != 0) return false;
    pos_ += n;
    return true;
  }
  Truth Or() {
    Truth t = And();
    while (Eat("||")) t |= And();
    return t;
  }
  Truth And() {
    Truth t = Factor();
    while (Eat("&&")) t &= Factor();
    return t;
  }
  Truth Factor() {
    if (Eat("~")) return ~Factor();
    if (Eat("(")) {
      if (Eat(")")) return Named("");
      Truth t = Or();
      CHECK(Eat(")"), "no ')' at %zu: %s", pos_, s_.c_str());
      return t;
    }
    if (Eat("TRUE")) return kAll;
    if (Eat("FALSE")) return Truth();
    size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return VarOfId(std::stoi(s_.substr(start, pos_ - start))).column;
    }
    while (pos_ < s_.size() && s_[pos_] >= 'a' && s_[pos_] <= 'z') ++pos_;
    CHECK(pos_ > start, "no operand at %zu: %s", pos_, s_.c_str());
    return Named(s_.substr(start, pos_ - start));
  }
  static Truth Named(const std::string& name) {
    auto it = W().byName.find(name);
    CHECK(it != W().byName.end(), "no variable is named '%s'", name.c_str());
    return W().vars[it->second].column;
  }

  std::string s_;
  size_t pos_ = 0;
};

struct Reg {
  T node;
  Truth table;  // the oracle's
};

// A new variable while fewer than ten exist, else one of the ten. mode picks no name,
// the empty name or a word of lowercase letters, made distinct from the names taken.
Reg NewVar(Input& in) {
  World& w = W();
  const uint8_t mode = in.Byte();
  if (w.vars.size() == kVars) {
    const Var& v = w.vars[mode % kVars];
    return {v.node, v.column};
  }
  Var v;
  v.named = mode % 4 != 0;
  if (mode % 4 == 2 || mode % 4 == 3) {
    for (int n = 1 + (mode >> 2) % 4; n > 0; --n) v.name += static_cast<char>('a' + in.Byte() % 26);
  }
  while (v.named && w.byName.count(v.name) != 0) v.name += 'q';

  const int32_t tag = BDDTestHooks::NextTag(), id = BDDTestHooks::NextId();
  v.node = v.named ? BDD::New(Text::T(v.name.data(), v.name.size())) : BDD::New();
  v.id = BDD::GetId(v.node);
  v.column = Column(static_cast<int>(w.vars.size()));
  CHECK(BDD::Hash(v.node) == tag && BDDTestHooks::NextTag() == tag + 1,
        "new variable's tag %d, wanted %d", BDD::Hash(v.node), tag);
  CHECK(v.id == id && BDDTestHooks::NextId() == id + 1, "new variable's id %d, wanted %d", v.id,
        id);
  w.byId.emplace(v.id, static_cast<int>(w.vars.size()));
  if (v.named) w.byName.emplace(v.name, static_cast<int>(w.vars.size()));
  w.vars.push_back(v);
  return {v.node, v.column};
}

// The oracle's index of the variable that names v's top variable, or -1 for a constant.
int TopVar(const Truth& v) {
  for (int k = 0; k < static_cast<int>(W().vars.size()); ++k) {
    if (DependsOn(v, k)) return k;
  }
  return -1;
}

void CheckSize(T a) {
  const int32_t want = PlainSize(a);
  CHECK(BDD::Size(a) == want, "Size %d, a walk counts %d", BDD::Size(a), want);
}

void CheckDepends(const Reg& a) {
  std::unique_ptr<Mirsel::T> got = BDDDepends::Depends(a.node);
  std::set<int32_t> tags;
  auto it = got->iterate();
  T e;
  while (it->next(e)) {
    CHECK(BDDImpl::NodeVar(e) == e && !IsConstant(e), "Depends holds node %d", BDD::Hash(e));
    tags.insert(BDD::Hash(e));
  }
  CHECK(static_cast<size_t>(got->size()) == tags.size(), "Depends' size %d", got->size());
  CHECK(tags == PlainDepends(a.node), "Depends differs from a walk");
  std::set<int32_t> oracle;
  for (size_t k = 0; k < W().vars.size(); ++k) {
    if (DependsOn(a.table, static_cast<int>(k))) oracle.insert(BDD::Hash(W().vars[k].node));
  }
  CHECK(tags == oracle, "Depends differs from the truth table's support");
}

void CheckFormat(const Reg& a) {
  Text::T text = BDD::Format(a.node);
  const std::string s(text.Chars(), text.Length());
  CHECK(Formula(s).Value() == a.table, "Format's text is another function: %s", s.c_str());
}

enum Op : uint8_t {
  kNew,
  kNot,
  kAnd,
  kOr,
  kImplies,
  kXor,
  kEquivalent,
  kMakeTrue,
  kMakeFalse,
  kSize,
  kDepends,
  kFormat,
  kNumOps
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reg regs[kRegs];
  for (int i = 0; i < kRegs; ++i)
    regs[i] = i % 2 ? Reg{BDD::True(), kAll} : Reg{BDD::False(), Truth()};
  Input in(data, size);
  while (!in.Done()) {
    const uint8_t op = in.Byte() % kNumOps;
    const uint8_t x = in.Byte();
    Reg& dst = regs[x % kRegs];
    const Reg a = regs[(x >> 3) % kRegs];
    Reg result;
    switch (op) {
      case kNew:
        result = NewVar(in);
        break;
      case kNot:
        result = {BDD::Not(a.node), ~a.table};
        break;
      case kAnd:
      case kOr:
      case kImplies:
      case kXor:
      case kEquivalent: {
        const Reg b = regs[in.Byte() % kRegs];
        switch (op) {
          case kAnd:
            result = {BDD::And(a.node, b.node), a.table & b.table};
            break;
          case kOr:
            result = {BDD::Or(a.node, b.node), a.table | b.table};
            break;
          case kImplies:
            result = {BDD::Implies(a.node, b.node), ~a.table | b.table};
            break;
          case kXor:
            result = {BDD::Xor(a.node, b.node), a.table ^ b.table};
            break;
          default:
            result = {BDD::Equivalent(a.node, b.node), ~(a.table ^ b.table)};
            break;
        }
        break;
      }
      case kMakeTrue:
      case kMakeFalse: {
        const Reg v = regs[in.Byte() % kRegs];
        const int k = TopVar(v.table);
        const bool value = op == kMakeTrue;
        result = {value ? BDD::MakeTrue(a.node, v.node) : BDD::MakeFalse(a.node, v.node),
                  k < 0 ? a.table : Cofactor(a.table, k, value)};
        break;
      }
      case kSize:
        CheckSize(a.node);
        continue;
      case kDepends:
        CheckDepends(a);
        continue;
      default:
        CheckFormat(a);
        continue;
    }
    CHECK(Verify(result.node) == result.table, "op %d: the diagram is another function", op);
    dst = result;
  }
  return 0;
}
