// Stacked pop-up windows over saved cells.
#pragma once

#include <cstdint>
#include <memory>

struct WinRecord {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  int16_t frame = 0;
  int16_t attr = 0;
  // Not owned: open_win stores the caller's pointer, so the text must outlive its use here.
  const char* title = "";
  std::unique_ptr<uint8_t[]> saved;
};

// At most 19 windows can be open: opening a 20th brings Win_Avail to 20, which open_win treats as
// fatal.
constexpr int kWinSlots = 20;
extern WinRecord Win_Stack[kWinSlots];
extern int16_t Win_Avail;

// The topmost open window.
WinRecord& top_win();

int open_win(int left, int top, int right, int bottom, int frame, int attr, const char* title);
// A restore of 0 leaves the window's cells on the screen; the saved copy is freed either way.
void close_win(int restore);
void save_win(int slot);
void restore_win(int slot);
void draw_frame(int slot);
void clear_win(int slot);
void open_full_win(int attr);
void close_full_win();

// lines: texts ending with a null reference.
int measure_lines(int* width_out, int* height_out, const char* const* lines);
int open_text_win(int* col_io, int* row_io, int* width_out, int* height_out, int attr, int frame,
                  const char* title, const char* const* lines);
int open_centred_win(int attr, int frame, const char* title, const char* const* lines);
