#include "RT.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Stdio.h"

namespace RT {

void RunExitActions() noexcept {
  static bool ran = false;
  if (ran) return;
  // Set before flushing, so a fatal failure during a flush does not start another.
  ran = true;
  Stdio::Out.FlushQuietly();
  Stdio::Err.FlushQuietly();
}

void Exit(int status) noexcept {
  RunExitActions();
  std::exit(status);  // not _Exit: leak checkers run at exit
}

void Fatal(const char* kind, const char* file, int line) noexcept {
  char report[512];
  int n =
      std::snprintf(report, sizeof report,
                    "\n\n***\n*** runtime error:\n***    %s at %s:%d\n***\n\n", kind, file, line);
  // snprintf returns the untruncated length: 600 is cut to the 511 characters stored.
  if (n > 0) Stdio::Err.PutQuietly(report, std::min(static_cast<size_t>(n), sizeof report - 1));
  RunExitActions();
  std::abort();
}

void Start() { ::signal(SIGPIPE, SIG_IGN); }

namespace {

[[noreturn]] void OutOfMemory() { Fatal("out of memory", __FILE__, __LINE__); }

// Every allocation that operator new cannot serve ends with the fatal report rather than an
// exception, unless the program set a handler of its own first. Early, for the static
// initialisation of other units.
struct InstallNewHandler {
  InstallNewHandler() {
    if (std::get_new_handler() == nullptr) std::set_new_handler(OutOfMemory);
  }
};
__attribute__((init_priority(101))) InstallNewHandler installNewHandler;

}  // namespace

}  // namespace RT
