// limits TASK: work that runs out of memory, for the tests under a limit on address space
// (the caller sets it). Each task first writes "pending" to standard output without
// flushing it: the fatal report's exit actions must write it.
//   format N  renders the exclusive or of N variables, a text of 2^N paths
//   text      doubles a text until memory runs out
//   set       inserts numbers into the platform's generic set until memory runs out
//   fill      makes variables and small diagrams over them until memory runs out

#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BDD.h"
#include "RT.h"
#include "SetDef.h"
#include "Stdio.h"

namespace {

struct Int {
  using T = int32_t;
  static bool Equal(T a, T b) { return a == b; }
  static int32_t Hash(T a) { return a; }
};

void Format(int n) {
  BDD::T x = BDD::False();
  for (int i = 0; i < n; ++i) x = BDD::Xor(x, BDD::New());
  Text::T text = BDD::Format(x);
  std::printf("%zu characters\n", text.Length());
}

void Double() {
  Text::T text = "x";
  for (;;) text = Text::Cat(text, text);
}

void FillSet() {
  SetDef::T<Int> set;
  set.init();
  for (int32_t i = 0; i < INT32_MAX; ++i) set.insert(i);
}

// Each new variable and the last eight, under conjunction and disjunction: a node and two
// table entries each, in tables small enough to stay in the processor's caches.
void Fill() {
  BDD::T last[8];
  for (BDD::T& v : last) v = BDD::New();
  for (uint32_t i = 0;; ++i) {
    BDD::T v = BDD::New();
    for (BDD::T p : last) {
      BDD::And(p, v);
      BDD::Or(p, v);
    }
    last[i % 8] = v;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* task = argc >= 2 ? argv[1] : "";
  const bool format = argc == 3 && std::strcmp(task, "format") == 0;
  void (*plain)() = nullptr;
  if (argc == 2 && std::strcmp(task, "text") == 0) plain = Double;
  if (argc == 2 && std::strcmp(task, "set") == 0) plain = FillSet;
  if (argc == 2 && std::strcmp(task, "fill") == 0) plain = Fill;
  if (!format && plain == nullptr) {
    std::fprintf(stderr, "usage: limits format N | text | set | fill\n");
    return 2;
  }
  Stdio::Out.Put("pending\n");
  if (format) {
    Format(std::atoi(argv[2]));
  } else {
    plain();
  }
  RT::Exit(0);
}
