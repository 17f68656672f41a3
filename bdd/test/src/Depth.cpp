// depth N [OPERATION]: builds the chains over N variables, then runs an operation that
// recurses through all N levels on the call stack. Prints "ok N" when it completed; a stack
// too small for N ends the process with the fatal report "stack exhausted". tools/depth
// finds the deepest N.
//
// OPERATION is one of and, or, not, maketrue, makefalse, size, depends, format, or all (the
// default): the conjunction, the disjunction and the negation one after the other.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Chains.h"

int main(int argc, char** argv) {
  const long n = argc >= 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  const char* name = argc == 3 ? argv[2] : "all";
  bool (*run)(const chains::Chains&) = nullptr;
  if (std::strcmp(name, "all") == 0) {
    run = [](const chains::Chains& c) { return chains::And(c) && chains::Or(c) && chains::Not(c); };
  }
  for (const chains::Operation& op : chains::kOperations) {
    if (std::strcmp(op.name, name) == 0) run = op.run;
  }
  if (n < 2 || n > 100000000 || argc > 3 || run == nullptr) {
    std::fprintf(stderr,
                 "usage: depth N [and|or|not|maketrue|makefalse|size|depends|format|all]"
                 " (N from 2 to 10^8)\n");
    return 2;
  }
  if (!run(chains::Chains(n))) {
    std::fprintf(stderr, "depth %ld %s: wrong result\n", n, name);
    return 1;
  }
  std::printf("ok %ld\n", n);
  return 0;
}
