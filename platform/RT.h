// The runtime's checks and exit.
//
// A failed run-time check ends the process with the fatal report on standard error:
//   "\n\n***\n*** runtime error:\n***    <kind> at <file>:<line>\n***\n\n"
// then the exit actions run and the process aborts with SIGABRT.
#pragma once

namespace RT {

[[noreturn]] void Fatal(const char* kind, const char* file, int line) noexcept;

// The exit actions, at Exit and on a fatal failure, once: standard output is flushed, then
// standard error; errors of these flushes are ignored.
void RunExitActions() noexcept;
[[noreturn]] void Exit(int status) noexcept;

// Start-up of a program: a closed pipe must show as a failed write, not kill the process.
void Start();

}  // namespace RT

#define RT_CHECK(cond, kind) ((cond) ? (void)0 : RT::Fatal(kind, __FILE__, __LINE__))
#define RT_ASSERT(cond) RT_CHECK(cond, "assertion failed")
#define RT_RANGE(cond) RT_CHECK(cond, "value out of range")
