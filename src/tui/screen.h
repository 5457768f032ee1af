// Screen cells, the palette, the key reader and the beep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc_keys.h"

extern uint8_t* Video_Base;
extern int16_t Mono_Mode;

extern int16_t Attr_Normal;
extern int16_t Attr_Select;
extern int16_t Attr_Current;
extern int16_t Attr_HotKey;
extern int16_t Attr_Dialog;
extern int16_t Attr_Desktop;

// The field editor's working copy; as long as the text being edited.
extern std::string Work_Text;

constexpr int kKeyStackSize = 80;
extern uint16_t Key_Stack[kKeyStackSize];
extern int16_t Key_Count;
extern int16_t Key_Delay;
extern uint16_t Last_Key;

// The application's hooks into the key reader: called before every key,
// for Alt-X (never returns) and for F1 (returns the key that closed the help).
extern void (*Before_Key_Hook)();
extern void (*Quit_Hook)();
extern uint16_t (*Help_Hook)();

int16_t make_attr(int fg, int bg);
int16_t pick_attr(int mono_attr, int fg, int bg);

void put_str(int col, int row, std::string_view text, int attr);
void put_char(int col, int row, uint8_t ch, int attr);
void clear_eol(int col, int row, int attr);
void clear_screen(uint8_t ch, int attr);
void set_cursor(int col, int row);
int get_video_mode();
void check_video();
void init_toolkit();

// The character and attribute of one cell.
uint8_t cell_char(int col, int row);
uint8_t cell_attr(int col, int row);

uint16_t read_key(int wait);
uint16_t get_key(int wait);
// get_key(0) until it returns a key, blocking between checks: the key is
// left for the next read.
uint16_t wait_key_available();
// True when a key is pending, which stays for the next read: the check runs
// use between steps. F1 and Alt-X act at once, as at every key read; the key
// that closes the help is then the pending one.
bool key_pending();
// key_pending, with arrived(ctx) called when a key is there, before F1 or
// Alt-X act on it: a run that draws only for frames catches up there.
bool key_pending_then(void (*arrived)(void*), void* ctx);
// Frames of runs that draw only what is shown: whether the screen is due to
// be shown, showing it, and holding the frames that looking for a key
// would show (see platform::Backend).
bool frames_only();
bool frame_due();
void present_frame();
void hold_frames(bool hold);
// Frames held for a run's scope, however it ends.
struct FramesHeld {
  FramesHeld() { hold_frames(true); }
  ~FramesHeld() { hold_frames(false); }
  FramesHeld(const FramesHeld&) = delete;
  FramesHeld& operator=(const FramesHeld&) = delete;
};
// Blocks until a key is pending (on Key_Stack or the keyboard) without
// taking it and without the application hooks.
void wait_for_keyboard();
void stuff_keys(const uint16_t* list);
void push_key(uint16_t key);
void beep();

// Fills the screen with blanks in 0x07 and the cursor at the top-left
// corner, when clear is set; writes the message; ends with status 1.
[[noreturn]] void fatal_error(std::string_view message, bool clear);
