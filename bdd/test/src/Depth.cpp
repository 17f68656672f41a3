// depth N: builds two chains over the same N variables, each from the last variable up so
// that every step is shallow, then a conjunction and a disjunction of the two and a negation,
// each of which recurses through all N levels on the call stack. Prints "ok N" when all
// three completed; a stack too small for N ends the process by a signal. tools/depth finds
// the deepest N.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BDD.h"
#include "BDDImpl.h"

int main(int argc, char** argv) {
  const long n = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (n < 2 || n > 100000000) {
    std::fprintf(stderr, "usage: depth N (N from 2 to 10^8)\n");
    return 2;
  }
  std::vector<BDD::T> v(static_cast<size_t>(n));
  for (BDD::T& var : v) var = BDD::New();

  // x is the conjunction of all; y and z differ from it only at the last variable.
  BDD::T x = BDD::True();
  for (long i = n - 1; i >= 0; --i) x = BDD::And(v[i], x);
  BDD::T y = BDD::Not(v[n - 1]);
  BDD::T z = BDD::True();
  for (long i = n - 2; i >= 0; --i) {
    y = BDD::And(v[i], y);
    z = BDD::And(v[i], z);
  }

  const bool ok = BDD::And(x, y) == BDD::False() && BDD::Or(x, y) == z &&
                  BDDImpl::Right(BDD::Not(x)) == BDD::True();
  if (!ok) {
    std::fprintf(stderr, "depth %ld: wrong result\n", n);
    return 1;
  }
  std::printf("ok %ld\n", n);
  return 0;
}
