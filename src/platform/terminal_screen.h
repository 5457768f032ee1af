// The cell buffer on the terminal through ncurses: changed cells only, PC
// colours or the monochrome mapping, the cursor, and giving the terminal
// back and taking it again.
#pragma once

#include <termios.h>

#include <cstdint>

#include "platform/colour_map.h"

namespace platform {

// Text that asks for a larger terminal while it is below 80 x 25.
constexpr const char* kEnlargeNotice = "Please enlarge the terminal to 80 x 25";

// Starts ncurses on the terminal. Returns the video mode: 3 in colour, 7
// (normal, bold and reverse for the attributes) on a terminal without
// colours or when no_color, 0 when ncurses cannot run on it.
int screen_start(bool utf8, bool no_color);
bool screen_started();
// The colour depth the screen is drawn in (Mono before the start).
ColourDepth screen_colour_depth();
// The tty's modes before the program changed them.
const termios& screen_shell_modes();
// Shows the cells that changed since the last call, and the cursor.
void screen_present();
// Gives the screen back (cursor shown, alternate screen left) for lines on
// the console, keeping the keyboard in the program's modes: no echo, no
// signals from the keyboard.
void screen_release();
// Gives the keyboard back too, once every line is written: the terminal's
// normal mode, for the user's shell or at the end.
void screen_give_keyboard();
// Takes the terminal again after screen_release or a stop, redrawing it all.
void screen_retake();
// Acts on a change of the terminal's size.
void screen_resized();
// Where the cursor goes; row 25 (or any place off the screen) hides it.
void screen_set_cursor(int col, int row);
// Gives the terminal back and blanks its normal screen, the cursor at its
// top-left corner.
void screen_clear_console();
// Rings the terminal's bell.
void screen_bell();
// Gives the terminal back for good, the keyboard too.
void screen_stop();

}  // namespace platform
