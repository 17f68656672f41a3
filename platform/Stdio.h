// Standard output and standard error as buffered writers.
//
// A failed write of standard output is fatal; the flushes at exit ignore errors.
#pragma once

#include <stddef.h>

#include "Text.h"

namespace Stdio {

class Writer {
 public:
  constexpr Writer(int fd, size_t capacity) : fd_(fd), capacity_(capacity) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Put(const char* chars, size_t length);
  void Put(const char* chars);
  void Put(const Text::T& text) { Put(text.Chars(), text.Length()); }
  void Flush();
  // For the fatal report and the exit: errors are ignored.
  void PutQuietly(const char* chars, size_t length) noexcept;
  void FlushQuietly() noexcept;

 private:
  bool Drain() noexcept;  // false when a write failed

  static constexpr size_t kBufferSize = 4096;
  int fd_;
  size_t capacity_;  // 0: unbuffered
  size_t used_ = 0;
  char buffer_[kBufferSize] = {};
};

extern Writer Out;  // buffered, 4096 characters
extern Writer Err;  // written through

// Writes text to standard output and flushes it.
void Put(const Text::T& text);

}  // namespace Stdio
