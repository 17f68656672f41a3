// The fuzzers' reader of an input: bytes in order, and zeros once they run out, so that
// every input is a whole program.
#pragma once

#include <stddef.h>
#include <stdint.h>

class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Done() const { return p_ == end_; }
  uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  // n bytes (at most four), the first the most significant.
  uint32_t Bytes(int n) {
    uint32_t x = 0;
    for (int i = 0; i < n; ++i) x = x << 8 | Byte();
    return x;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};
