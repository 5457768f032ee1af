// The scripted backend: keys come from a list, time is virtual, and every
// screen cell, the cursor, the tones and the console output can be read.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Thrown by a waiting key read when the script has no key left: the run
// ends there and control goes back to the test.
struct ScriptEnd {};

// Thrown where the program would end the process.
struct ProgramExit {
  int status;
};

// A script entry that is no key: the next non-waiting check finds nothing
// (and uses the entry up), so a test can let a run go on for a while before
// its key arrives. Waiting reads skip it.
constexpr uint16_t kNoKeyYet = 0xFFFF;

class ScriptBackend : public Backend {
 public:
  std::deque<uint16_t> keys;
  int mode = kModeColour;
  int cursor_col = 0;
  int cursor_row = 0;
  int64_t virtual_ms = 0;
  int64_t start_seconds = 1000000;
  std::string console;
  std::vector<int> tones;  // every frequency switched on, in order
  int shells_run = 0;
  // How many times the console was blanked, and how much of console had
  // been written at the last time.
  int console_clears = 0;
  std::size_t console_cleared_at = 0;
  // Frames: with frames_only, runs draw only for frames, and frame_due is
  // true at every due_every-th question (never at 0);
  // every frame shown is counted. With keep_screens, the cells of every
  // frame shown and of every wait for a key are kept, in order.
  bool draw_for_frames = false;
  int due_every = 1;
  int64_t due_asked = 0;
  int frames_shown = 0;
  bool frames_held = false;
  struct Shown {
    bool frame;  // a frame of a run, else a wait for a key
    std::array<uint8_t, kVideoBytes> cells;
  };
  bool keep_screens = false;
  std::vector<Shown> screens;
  int console_fg = 7;
  int console_bg = 0;

  int video_mode() override { return mode; }
  void set_cursor(int col, int row) override {
    cursor_col = col;
    cursor_row = row;
  }
  uint16_t read_key() override;
  uint16_t peek_key() override;
  uint16_t wait_for_key() override;
  void tone_on(int freq) override { tones.push_back(freq); }
  void tone_off() override {}
  void delay_ms(int ms) override { virtual_ms += ms; }
  void console_write(std::string_view text) override { console.append(text); }
  void console_colour(int fg, int bg) override {
    console_fg = fg;
    console_bg = bg;
  }
  void console_clear() override {
    ++console_clears;
    console_cleared_at = console.size();
  }
  void run_shell() override { ++shells_run; }
  int64_t clock_seconds() override { return start_seconds + virtual_ms / 1000; }
  bool frames_only() override { return draw_for_frames; }
  bool frame_due() override { return due_every > 0 && ++due_asked % due_every == 0; }
  void present_frame() override {
    ++frames_shown;
    keep_screen(true);
  }
  void hold_frames(bool hold) override { frames_held = hold; }
  [[noreturn]] void exit_program(int status) override { throw ProgramExit{status}; }

  // Appends the characters of text as keys.
  void type(std::string_view text);

 private:
  void keep_screen(bool frame) {
    if (keep_screens) screens.push_back({frame, video});
  }
};

}  // namespace platform
