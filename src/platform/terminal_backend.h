// The terminal backend: the cell buffer shown through ncurses, keys decoded
// into PC key codes, the bell as the tone.
#pragma once

#include "platform/platform.h"

namespace platform {

class TerminalBackend : public Backend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  // Lets the video check ask a smaller terminal for 80 x 25 (off unless the
  // user asked for it on the command line).
  void allow_size_request(bool allow);
  int video_mode() override;
  void explain_video_mode() override;
  void set_cursor(int col, int row) override;
  uint16_t read_key() override;
  uint16_t peek_key() override;
  uint16_t wait_for_key() override;
  void tone_on(int freq) override;
  void tone_off() override;
  void delay_ms(int ms) override;
  void console_write(std::string_view text) override;
  void console_colour(int fg, int bg) override;
  void console_clear() override;
  void run_shell() override;
  int64_t clock_seconds() override;
  bool frames_only() override { return true; }
  bool frame_due() override;
  void present_frame() override;
  void hold_frames(bool hold) override;
  [[noreturn]] void exit_program(int status) override;
};

}  // namespace platform
