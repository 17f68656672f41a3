#include "RT.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Stdio.h"

namespace RT {
namespace {

constexpr int kMaxActions = 32;

void FlushOut() { Stdio::Out.FlushQuietly(); }
void FlushErr() { Stdio::Err.FlushQuietly(); }

// Registered first, so run last: standard output, then standard error.
using Action = void (*)();
constinit Action actions[kMaxActions] = {FlushErr, FlushOut};
constinit int numActions = 2;

}  // namespace

void AtExit(void (*action)()) {
  RT_CHECK(numActions < kMaxActions, "too many exit actions");
  actions[numActions++] = action;
}

void RunExitActions() noexcept {
  while (numActions > 0) actions[--numActions]();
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
  if (n > 0)
    Stdio::Err.PutQuietly(report, static_cast<size_t>(n) < sizeof report ? n : sizeof report - 1);
  RunExitActions();
  std::abort();
}

void Start() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace RT
