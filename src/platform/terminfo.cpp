#include "platform/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {
struct Capability {
  const char* name;
  uint16_t code;
};

constexpr Capability kCapabilities[] = {
    {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},
    {"kf5", 0x3F00},   {"kf6", 0x4000},   {"kf7", 0x4100},   {"kf8", 0x4200},
    {"kf9", 0x4300},   {"kf10", 0x4400},  {"kcuu1", 0x4800}, {"kcud1", 0x5000},
    {"kcub1", 0x4B00}, {"kcuf1", 0x4D00}, {"khome", 0x4700}, {"kend", 0x4F00},
    {"kpp", 0x4900},   {"knp", 0x5100},   {"kich1", 0x5200}, {"kdch1", 0x5300},
    {"kLFT5", 0x7300}, {"kRIT5", 0x7400},
};
}  // namespace

bool terminal_can_address() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  const char* cup = tigetstr("cup");
  bool can = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && cup[0] != '\0';
  del_curterm(cur_term);
  return can;
}

void add_terminfo_keys(KeyDecoder& decoder) {
  for (const Capability& cap : kCapabilities) {
    const char* s = tigetstr(cap.name);
    // Absent ((char*)0) or not a string ((char*)-1); single bytes are the
    // plain keys the decoder knows already.
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
    if (s[0] != '\x1b' || std::strlen(s) < 2) continue;
    decoder.add_sequence(s, cap.code);
  }
}

}  // namespace platform
