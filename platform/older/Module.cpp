/*
 * Turns the main module's body into a whole process run, ending through Process.
 */
#include "Module.h"

#include "Process.h"

namespace Module {
void RunMain(const Record& main) {
  main.body();
  // Needed even after a normal return: RunMain is [[noreturn]], so falling off its end would be
  // undefined behaviour.
  Process::Exit(0);
}
}  // namespace Module
