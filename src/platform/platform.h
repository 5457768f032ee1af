// The program's only view of the machine: screen cells, cursor, keyboard,
// tone, console, shell, clock and exit. Two backends implement it: the
// terminal (ncurses) and the scripted one used by the tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr int kVideoBytes = kScreenCols * kScreenRows * 2;

// The video memory: 80 x 25 cells of (character in code page 437, attribute),
// row-major. Writing here is all drawing costs; the backend presents it.
extern std::array<uint8_t, kVideoBytes> video;

// Video modes as the toolkit's check knows them.
constexpr int kModeColour = 3;
constexpr int kModeMono = 7;
constexpr int kModeUnsupported = 0;

class Backend {
 public:
  virtual ~Backend() = default;
  // 3 for a colour screen of at least 80 x 25, 7 for a monochrome one,
  // 0 when the screen cannot show 80 x 25 text.
  virtual int video_mode() = 0;
  // After the refusal of a video mode on standard output: ends that line
  // and says on standard error what was found, where the backend knows.
  virtual void explain_video_mode() {}
  virtual void set_cursor(int col, int row) = 0;
  // Waits for a key and removes it; PC key code (character, or scan << 8).
  virtual uint16_t read_key() = 0;
  // The waiting key without removing it, or 0 when none is waiting.
  virtual uint16_t peek_key() = 0;
  // Waits until a key is available without removing it; returns its code.
  virtual uint16_t wait_for_key() = 0;
  virtual void tone_on(int freq) = 0;
  virtual void tone_off() = 0;
  virtual void delay_ms(int ms) = 0;
  // Standard output; the screen is given back to the terminal first.
  virtual void console_write(std::string_view text) = 0;
  virtual void console_colour(int fg, int bg) = 0;
  // Standard output blanked, its cursor at the top-left corner; the screen
  // is given back to the terminal first.
  virtual void console_clear() = 0;
  // Runs the user's shell interactively; returns when it exits.
  virtual void run_shell() = 0;
  // Seconds of the clock (wall time, or virtual time when scripted).
  virtual int64_t clock_seconds() = 0;
  // Whether a run may leave its drawing until a frame is due (the terminal)
  // or draws at every step (the scripted screen, unless a test asks).
  virtual bool frames_only() { return false; }
  // Frames of a run that draws only what is shown: true when the screen is
  // due to be shown again (about 30 times a second on a terminal).
  virtual bool frame_due() { return true; }
  // Shows the cells now.
  virtual void present_frame() {}
  // While held, looking for a key shows no frame of its own: the run shows
  // its frames with present_frame. Waiting for a key shows the cells as ever.
  virtual void hold_frames(bool) {}
  // Restores the terminal and ends the process (or the scripted run).
  [[noreturn]] virtual void exit_program(int status) = 0;
};

void set_backend(Backend* backend);
Backend& backend();

inline int video_mode() { return backend().video_mode(); }
inline void explain_video_mode() { backend().explain_video_mode(); }
inline void set_cursor(int col, int row) { backend().set_cursor(col, row); }
inline uint16_t read_key() { return backend().read_key(); }
inline uint16_t peek_key() { return backend().peek_key(); }
inline uint16_t wait_for_key() { return backend().wait_for_key(); }
inline void tone_on(int freq) { backend().tone_on(freq); }
inline void tone_off() { backend().tone_off(); }
inline void delay_ms(int ms) { backend().delay_ms(ms); }
inline void console_write(std::string_view text) { backend().console_write(text); }
inline void console_colour(int fg, int bg) { backend().console_colour(fg, bg); }
inline void console_clear() { backend().console_clear(); }
inline void run_shell() { backend().run_shell(); }
inline int64_t clock_seconds() { return backend().clock_seconds(); }
inline bool frames_only() { return backend().frames_only(); }
inline bool frame_due() { return backend().frame_due(); }
inline void present_frame() { backend().present_frame(); }
inline void hold_frames(bool hold) { backend().hold_frames(hold); }
[[noreturn]] inline void exit_program(int status) {
  backend().exit_program(status);
  std::abort();  // no backend comes back from its exit; the compiler cannot know
}

// The current working directory, as the system reports it, whole ("" on
// failure).
std::string current_dir();

// Lines for standard error once the screen is given back at the end of the
// program: a message written while the screen is taken over would be lost.
void add_exit_note(std::string_view line);
const std::vector<std::string>& exit_notes();
void clear_exit_notes();
// Writes the notes to standard error, one line each.
void write_exit_notes();

}  // namespace platform
