// The keyboard's bytes: standard input read through poll, woken early by a
// pipe that the signal handlers write to.
#pragma once

#include <array>

#include "platform/key_decoder.h"

namespace platform {

class TerminalInput : public ByteSource {
 public:
  TerminalInput();
  ~TerminalInput() override;
  // The end of the pipe that wakes a waiting read.
  int wake_fd() const { return wake_write_; }
  // Called when a waiting read was woken (a signal raised a flag).
  void set_on_wake(void (*fn)(void*), void* context) {
    on_wake_ = fn;
    wake_context_ = context;
  }
  int next_byte(int timeout_ms) override;

 private:
  std::array<unsigned char, 256> buf_{};
  int have_ = 0;
  int at_ = 0;
  int wake_read_ = -1;
  int wake_write_ = -1;
  void (*on_wake_)(void*) = nullptr;
  void* wake_context_ = nullptr;
};

}  // namespace platform
