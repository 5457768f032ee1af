// What the terminal's terminfo entry says: whether it can show a screen of
// cells, and the key sequences it sends, for the decoder.
#pragma once

#include "platform/key_decoder.h"

namespace platform {

// Whether the terminal named by TERM can move its cursor. Only reads its
// description; nothing is sent to the terminal.
bool terminal_can_address();

// The colours terminfo gives the terminal description name (TERM's when
// null); -1 when there is no such description. Nothing is sent.
int terminal_colours(const char* name);

// Adds the terminal's own sequences; needs the terminal set up by ncurses.
void add_terminfo_keys(KeyDecoder& decoder);

}  // namespace platform
