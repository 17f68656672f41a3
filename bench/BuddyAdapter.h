// The benchmark's adapter for BuDDy: its C interface without reference counting. The
// node table is sized per workload so that no garbage collection ever runs; one would
// free the unreferenced intermediate results, so the first one ends the process.
#pragma once

#include <bdd.h>
// Its C++ part maps these onto the wrapper class; the benchmark calls the C functions.
#undef bdd_ithvar
#undef bdd_nithvar

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Lib {

using Node = BDD;
inline constexpr const char* kName = "buddy";

namespace detail {
inline int nextVar = 0;
inline void OnCollect(int pre, bddGbcStat*) {
  if (!pre) return;
  std::fprintf(stderr, "bench: BuDDy collected garbage: its node table is too small\n");
  std::exit(1);
}
}  // namespace detail

inline void Start(int vars, int64_t tableNodes) {
  if (bdd_init(static_cast<int>(tableNodes), static_cast<int>(tableNodes / 4)) < 0 ||
      bdd_setvarnum(vars) < 0) {
    std::fprintf(stderr, "bench: BuDDy failed to start\n");
    std::exit(1);
  }
  bdd_disable_reorder();
  bdd_gbc_hook(detail::OnCollect);
}

inline Node True() { return 1; }
inline Node False() { return 0; }
// The variables are all there from Start; a "new" one is the next in the order.
inline Node NewVar() { return bdd_ithvar(detail::nextVar++); }
inline Node Not(Node a) { return bdd_not(a); }
inline Node And(Node a, Node b) { return bdd_and(a, b); }
inline Node Or(Node a, Node b) { return bdd_or(a, b); }
inline Node Implies(Node a, Node b) { return bdd_imp(a, b); }
inline Node Xor(Node a, Node b) { return bdd_xor(a, b); }
inline Node Equivalent(Node a, Node b) { return bdd_biimp(a, b); }
inline Node MakeTrue(Node b, Node v) { return bdd_restrict(b, v); }
inline Node MakeFalse(Node b, Node v) { return bdd_restrict(b, bdd_nithvar(bdd_var(v))); }
inline int64_t Size(Node a) { return bdd_nodecount(a); }
inline int64_t SupportSize(Node a) { return bdd_nodecount(bdd_support(a)); }

inline bool IsConst(Node a) { return a == 0 || a == 1; }
inline int Level(Node a) { return bdd_var(a); }  // no reordering: variable = level
inline Node Low(Node a) { return bdd_low(a); }
inline Node High(Node a) { return bdd_high(a); }
inline uint64_t Key(Node a) { return static_cast<uint32_t>(a); }

// bdd_nodecount counts the interior nodes only.
template <class Shape>
int64_t ExpectedSize(const Shape& s) {
  return s.interior;
}

inline int64_t NodesMade() {
  bddStat st;
  bdd_stats(&st);
  return st.produced;
}

}  // namespace Lib
