// The calling thread's stack, for recursions that must end with the fatal report "stack
// exhausted" rather than run past its end.
//
// A thread's bounds are taken once, at its first call of Stack::Enter (each public routine
// that recurses calls it first); then Stack::Check(), at each level before it goes deeper,
// ends the process when the stack pointer lies within the margin of the stack's low end.
// The margin holds the deepest work that a level does besides the recursion (a table's
// growth, an allocation) and the fatal report itself. A call that runs on some other stack
// than its thread's own (a signal's alternate stack, a coroutine's), or a thread whose bounds
// the system does not give, is not stopped (on a stack below its thread's own, each level
// takes the cold path). Bounds of the main thread come from the limit on its stack at the
// first call: a limit lowered later is not seen.
#pragma once

#include <stdint.h>

namespace Stack {

// The margin; a stack smaller than two margins keeps half of itself instead.
inline constexpr uintptr_t kMargin = uintptr_t{64} << 10;

// Takes the calling thread's bounds, once per thread.
void Measure() noexcept;
// Below the mark: ends the process if the stack pointer lies on this thread's stack.
// Without arguments, so that the check adds as little as it can to a recursive routine's
// code and does not tip the compiler's choice to inline a level into the one above.
[[gnu::cold]] void Below() noexcept;

// The stack pointer below which a level looks closer: the low end of this thread's stack
// plus the margin; 0 until measured and where nothing is watched. In a program the check
// reads it at a fixed offset from the thread pointer (local-exec), so a recursion keeps no
// register for its address; a shared library reaches it through one load more
// (initial-exec).
#if defined(__PIC__) && !defined(__PIE__)
#define STACK_TLS_MODEL "initial-exec"
#else
#define STACK_TLS_MODEL "local-exec"
#endif
extern constinit thread_local uintptr_t mark __attribute__((tls_model(STACK_TLS_MODEL)));
#undef STACK_TLS_MODEL

inline void Enter() noexcept {
  if (mark == 0) [[unlikely]] {
    Measure();
  }
}

// The stack pointer, read without making the caller keep a frame; read anew each time,
// not kept in a register across calls.
[[gnu::always_inline]] inline uintptr_t Pointer() noexcept {
  uintptr_t sp;
#if defined(__x86_64__)
  asm volatile("mov %%rsp, %0" : "=r"(sp));
#elif defined(__i386__)
  asm volatile("mov %%esp, %0" : "=r"(sp));
#elif defined(__arm__) || defined(__aarch64__)
  asm volatile("mov %0, sp" : "=r"(sp));
#else
  sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
  return sp;
}

inline void Check() noexcept {
  if (Pointer() < mark) [[unlikely]] {
    Below();
  }
}

}  // namespace Stack
