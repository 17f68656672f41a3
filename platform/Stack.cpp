#include "Stack.h"

#include <pthread.h>

#include <algorithm>

#include "RT.h"

namespace Stack {

constinit thread_local uintptr_t mark = 0;

namespace {
// The low end of this thread's stack; 0 where it is not known.
constinit thread_local uintptr_t low = 0;
}  // namespace

void Measure() noexcept {
  uintptr_t measured = 1;  // no stack pointer lies below 1: nothing is watched
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* stack;
    size_t size;
    if (pthread_attr_getstack(&attr, &stack, &size) == 0 && size > 0) {
      low = reinterpret_cast<uintptr_t>(stack);
      measured = low + std::min<uintptr_t>(kMargin, size / 2);
    }
    pthread_attr_destroy(&attr);
  }
  mark = measured;
}

// Below the mark and still on this thread's stack is its end; a pointer below the low end
// runs on another stack.
void Below() noexcept {
  if (Pointer() >= low) RT::Fatal("stack exhausted", __FILE__, __LINE__);
}

}  // namespace Stack
