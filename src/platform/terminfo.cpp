/*
 * Asks the terminfo database whether a terminal can be addressed, how many colours it has and
 * which strings its keys send. The two queries load a description, read it and free it again, so
 * they work before a screen is set up. The key function instead reads the description that is
 * already current and passes its escape sequences to the decoder.
 */
#include "platform/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

#include "platform/pc_keys.h"

namespace platform {

namespace {
struct Capability {
  const char* name;
  uint16_t code;
};

constexpr Capability kCapabilities[] = {
    {"kf1", key::F1},         {"kf2", key::F2},          {"kf3", key::F3},       {"kf4", key::F4},
    {"kf5", key::F5},         {"kf6", key::F6},          {"kf7", key::F7},       {"kf8", key::F8},
    {"kf9", key::F9},         {"kf10", key::F10},        {"kcuu1", key::Up},     {"kcud1", key::Down},
    {"kcub1", key::Left},     {"kcuf1", key::Right},     {"khome", key::Home},   {"kend", key::End},
    {"kpp", key::PgUp},       {"knp", key::PgDn},        {"kich1", key::Insert}, {"kdch1", key::Delete},
    {"kLFT5", key::CtrlLeft}, {"kRIT5", key::CtrlRight},
};
}  // namespace

bool terminal_can_address() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  // tigetstr answers null for an absent capability and (char*)-1 for a name that is no string; an
  // empty string could not move the cursor either.
  const char* cup = tigetstr("cup");
  bool can = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && cup[0] != '\0';
  del_curterm(cur_term);
  return can;
}

int terminal_colours(const char* name) {
  int error = 0;
  if (setupterm(name, STDOUT_FILENO, &error) != OK) return -1;
  const int colours = tigetnum("colors");
  // Frees the description setupterm has just made current; the number has been copied out by then.
  del_curterm(cur_term);
  return colours;
}

void add_terminfo_keys(KeyDecoder& decoder) {
  for (const Capability& cap : kCapabilities) {
    const char* s = tigetstr(cap.name);
    // Absent ((char*)0) or not a string ((char*)-1); single bytes are the
    // plain keys the decoder knows already.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
    // ESC O P for kf1 passes; a kdch1 of the single byte 0x7F does not.
    if (s[0] != '\x1b' || std::strlen(s) < 2) continue;
    decoder.add_sequence(s, cap.code);
  }
}

}  // namespace platform
