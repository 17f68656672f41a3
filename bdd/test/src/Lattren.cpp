// The self-check: De Morgan's law over 500 fresh variables, checked by node identity. Its
// module record is all it exports; through it the runtime reaches the body and Test.

#include "BDD.h"
#include "Debug.h"
#include "Text.h"
#include "older/Collector.h"
#include "older/Module.h"
#include "older/Process.h"

namespace Lattren {
namespace {

[[noreturn]] void Test() {
  Debug::Print("Lattren.Test...", 10, 1, 0);
  BDD::T a[500];
  BDD::T x = BDD::True();
  BDD::T y = BDD::False();
  for (int i = 0; i < 500; ++i) {
    a[i] = BDD::New();
    x = BDD::And(x, a[i]);
    y = BDD::Or(y, BDD::Not(a[i]));
  }
  bool same = BDD::Not(x) == y;
  Debug::Print(Text::Cat("x=y: ", Text::FromBool(same)), 10, 1, 0);
  Process::Exit(0);
}

void Body() {
  Collector::incremental = false;
  Collector::generational = false;
  Collector::gcRatio = 0.2f;
  Test();
}

constexpr Module::Proc procs[] = {Test};

}  // namespace
}  // namespace Lattren

extern "C" const Module::Record Lattren_M = {"Lattren", Lattren::Body, Lattren::procs, 1};
