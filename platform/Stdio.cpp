/*
 * Gathers characters in each writer's buffer and hands them to write(2). Put fills the buffer and
 * Flush empties it through Drain, ending the process on failure. The quiet variants ignore errors,
 * so RT::Fatal can report through them without re-entering itself.
 */
#include "Stdio.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "RT.h"

namespace Stdio {

constinit Writer Out(1, 4096);
constinit Writer Err(2, 0);

void Writer::Put(const char* chars) { Put(chars, std::strlen(chars)); }

void Writer::Put(const char* chars, size_t length) {
  while (length > 0) {
    // A full buffer is flushed only once more arrives: 5000 characters put into an empty Out write
    // 4096 and leave 904 held.
    if (used_ == capacity_ && capacity_ > 0) Flush();
    size_t room = capacity_ > 0 ? capacity_ - used_ : kBufferSize - used_;
    size_t n = length < room ? length : room;
    std::memcpy(buffer_ + used_, chars, n);
    used_ += n;
    chars += n;
    length -= n;
    // Unbuffered writers still stage each piece in buffer_, so nothing stays held after Put.
    if (capacity_ == 0) Flush();
  }
}

bool Writer::Drain() noexcept {
  size_t done = 0;
  bool ok = true;
  while (done < used_) {
    ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  used_ = 0;  // what could not be written is dropped, not retried
  return ok;
}

void Writer::Flush() {
  if (!Drain()) {
    RT::Fatal(fd_ == 1 ? "write failed on standard output" : "write failed", __FILE__, __LINE__);
  }
}

void Writer::FlushQuietly() noexcept { (void)Drain(); }

void Writer::PutQuietly(const char* chars, size_t length) noexcept {
  // Held characters go first, to keep the output in order.
  FlushQuietly();
  while (length > 0) {
    ssize_t n = ::write(fd_, chars, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    chars += n;
    length -= static_cast<size_t>(n);
  }
}

void Put(const Text::T& text) {
  Out.Put(text);
  Out.Flush();
}

}  // namespace Stdio
