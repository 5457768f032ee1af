// Alt-letters as Esc + letter: what to tell the terminal while the program
// runs, and how to put it back. Meta mode (terminfo's smm/rmm) makes xterm
// send Alt-x as one byte with the eighth bit set, which a UTF-8 locale turns
// into another character; with meta mode off, and metaSendsEscape asked for
// where the terminal is xterm-like, every terminal sends Esc + letter.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct MetaKeyModes {
  std::string enter;  // sent after taking the screen
  std::string leave;  // sent on every way out, and before giving the terminal back
};

// term is $TERM; smm and rmm the terminfo strings ("" where absent).
MetaKeyModes meta_key_modes(std::string_view term, std::string_view smm, std::string_view rmm);

}  // namespace platform
