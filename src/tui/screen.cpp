#include "tui/screen.h"

#include "platform/platform.h"

uint8_t* Video_Base = platform::video.data();
int16_t Mono_Mode = 0;

int16_t Attr_Normal = 0;
int16_t Attr_Select = 0;
int16_t Attr_Current = 0;
int16_t Attr_HotKey = 0;
int16_t Attr_Dialog = 0;
int16_t Attr_Desktop = 0;

std::string Work_Text;

uint16_t Key_Stack[kKeyStackSize];
int16_t Key_Count = 0;
int16_t Key_Delay = 0;
uint16_t Last_Key = 0;

void (*Before_Key_Hook)() = nullptr;
void (*Quit_Hook)() = nullptr;
uint16_t (*Help_Hook)() = nullptr;

namespace {
constexpr int kCells = platform::kScreenCols * platform::kScreenRows;

int cell_offset(int col, int row) { return (row * platform::kScreenCols + col) * 2; }
}  // namespace

int16_t make_attr(int fg, int bg) { return static_cast<int16_t>(fg + 16 * bg); }

int16_t pick_attr(int mono_attr, int fg, int bg) {
  return Mono_Mode ? static_cast<int16_t>(mono_attr) : make_attr(fg, bg);
}

void put_char(int col, int row, uint8_t ch, int attr) {
  int at = cell_offset(col, row);
  // The primitives do not clip, but nothing may land outside the screen.
  if (at < 0 || at >= platform::kVideoBytes) return;
  Video_Base[at] = ch;
  Video_Base[at + 1] = static_cast<uint8_t>(attr);
}

void put_str(int col, int row, std::string_view text, int attr) {
  int at = cell_offset(col, row);
  for (char c : text) {
    if (at >= 0 && at < platform::kVideoBytes) {
      Video_Base[at] = static_cast<uint8_t>(c);
      Video_Base[at + 1] = static_cast<uint8_t>(attr);
    }
    at += 2;
  }
}

void clear_eol(int col, int row, int attr) {
  if (col < 0 || row < 0 || row >= platform::kScreenRows) return;
  for (int c = col; c < platform::kScreenCols; ++c) put_char(c, row, ' ', attr);
}

void clear_screen(uint8_t ch, int attr) {
  for (int i = 0; i < kCells; ++i) {
    Video_Base[i * 2] = ch;
    Video_Base[i * 2 + 1] = static_cast<uint8_t>(attr);
  }
  set_cursor(0, 0);
}

void set_cursor(int col, int row) { platform::set_cursor(col, row); }

// Cells off the screen read as blanks: a window that reaches past the last
// row (a Kohonen grid of the full storage, from a file) saves nothing there.
uint8_t cell_char(int col, int row) {
  int at = cell_offset(col, row);
  return at >= 0 && at < platform::kVideoBytes ? Video_Base[at] : ' ';
}
uint8_t cell_attr(int col, int row) {
  int at = cell_offset(col, row);
  return at >= 0 && at < platform::kVideoBytes ? Video_Base[at + 1] : 0;
}

int get_video_mode() { return platform::video_mode(); }

void check_video() {
  int mode = get_video_mode();
  if (mode == 2 || mode == 3) {
    Mono_Mode = 0;
  } else if (mode == 7) {
    Mono_Mode = 1;
  } else {
    platform::console_write("video must be in 80 column text mode");
    platform::explain_video_mode();
    platform::exit_program(1);
  }
  Video_Base = platform::video.data();
  Attr_Current = pick_attr(0x0F, 15, 0);
  Attr_Normal = pick_attr(0x0F, 0, 7);
  Attr_Select = pick_attr(0x70, 15, 2);
  Attr_HotKey = pick_attr(0x07, 4, 7);
  Attr_Dialog = pick_attr(0x0F, 0, 7);
  Attr_Desktop = pick_attr(0x0F, 15, 1);
}

// Window and field counters live with their modules.
void reset_window_stack();
void reset_field_table();

void init_toolkit() {
  platform::tone_off();
  check_video();
  reset_window_stack();
  reset_field_table();
  Key_Count = 0;
  Key_Delay = 0;
  set_cursor(0, 25);
}

uint16_t read_key(int wait) {
  for (;;) {
    uint16_t code;
    if (Key_Count > 0) {
      --Key_Count;
      code = Key_Stack[Key_Count];
      if (Key_Delay > 0) platform::delay_ms(Key_Delay);
    } else if (wait) {
      code = platform::read_key();
    } else {
      code = platform::peek_key();
    }
    if (code == key::Ignored) {
      platform::read_key();
      continue;
    }
    if ((code & 0xFF) != 0) code &= 0xFF;
    return code;
  }
}

namespace {
// Called once when the next read finds a key, before the key acts.
void (*key_arrived)(void*) = nullptr;
void* key_arrived_ctx = nullptr;
}  // namespace

uint16_t get_key(int wait) {
  if (Before_Key_Hook) Before_Key_Hook();
  const bool from_keyboard = Key_Count == 0;
  uint16_t k = read_key(wait);
  if (k != 0 && key_arrived != nullptr) {
    auto arrived = key_arrived;
    key_arrived = nullptr;
    arrived(key_arrived_ctx);
  }
  if (k == key::AltX && Quit_Hook) {
    Quit_Hook();
    platform::exit_program(0);  // the quit routine does not come back
  }
  if (k == key::F1 && Help_Hook) {
    // A look without taking would leave the F1 for the help's own read,
    // which would open a second help. Take it, and leave the key that
    // closes the help pending in its place.
    if (!wait && from_keyboard) platform::read_key();
    k = Help_Hook();
    if (!wait && from_keyboard && k != 0) push_key(k);
  }
  return k;
}

uint16_t wait_key_available() {
  for (;;) {
    uint16_t k = get_key(0);
    if (k != 0) return k;
    platform::wait_for_key();
  }
}

bool key_pending() {
  // A non-waiting read would take a key off the stack: it is pending anyway.
  if (Key_Count > 0) return true;
  return get_key(0) != 0;
}

bool key_pending_then(void (*arrived)(void*), void* ctx) {
  if (Key_Count > 0) {
    arrived(ctx);
    return true;
  }
  // The context lives on the caller's stack: however the read ends (a
  // scripted screen ends its script by throwing), the call must not stay
  // armed for a later read.
  struct Disarm {
    ~Disarm() { key_arrived = nullptr; }
  } disarm;
  key_arrived = arrived;
  key_arrived_ctx = ctx;
  return get_key(0) != 0;
}

bool frames_only() { return platform::frames_only(); }
bool frame_due() { return platform::frame_due(); }
void present_frame() { platform::present_frame(); }
void hold_frames(bool hold) { platform::hold_frames(hold); }

void wait_for_keyboard() {
  while (Key_Count == 0 && platform::peek_key() == 0) platform::wait_for_key();
}

void stuff_keys(const uint16_t* list) {
  int n = 0;
  // The count first: a full list needs no terminator inside the stack's size.
  while (n < kKeyStackSize && list[n] != 0) {
    Key_Stack[n] = list[n];
    ++n;
  }
  Key_Count = static_cast<int16_t>(n);
}

void push_key(uint16_t k) {
  // The program never holds more than one pending key; a full stack drops it.
  if (Key_Count >= kKeyStackSize) return;
  Key_Stack[Key_Count] = k;
  ++Key_Count;
}

void beep() {
  platform::tone_on(2000);
  platform::delay_ms(50);
  platform::tone_off();
}

[[noreturn]] void fatal_error(std::string_view message, bool clear) {
  if (clear) clear_screen(' ', make_attr(7, 0));
  platform::console_write(message);
  platform::exit_program(1);
}
