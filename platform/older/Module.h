// What the older toolchain's runtime knows of a module: its name, its body (the module
// initialisation, which is the program's run for the main module) and its routines.
#pragma once

#include <stddef.h>

namespace Module {

using Proc = void (*)();

struct Record {
  const char* name;
  Proc body;
  const Proc* procs;
  size_t numProcs;
};

// Runs the main module's body; a body that returns ends the process with status 0.
[[noreturn]] void RunMain(const Record& main);

}  // namespace Module
