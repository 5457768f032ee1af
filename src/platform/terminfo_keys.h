// The key sequences the terminal's terminfo entry names, for the decoder.
#pragma once

#include "platform/key_decoder.h"

namespace platform {

// Adds the terminal's own sequences; needs the terminal set up by ncurses.
void add_terminfo_keys(KeyDecoder& decoder);

}  // namespace platform
