#include "platform/meta_keys.h"

namespace platform {

namespace {
constexpr std::string_view kXtermMetaOn = "\x1b[?1034h";
}  // namespace

MetaKeyModes meta_key_modes(std::string_view term, std::string_view smm, std::string_view rmm) {
  MetaKeyModes m;
  bool xterm_like = smm == kXtermMetaOn || term.substr(0, 5) == "xterm";
  if (xterm_like) {
    // Save both private modes (XTSAVE), meta mode off, metaSendsEscape on;
    // XTRESTORE gives back whatever the user had.
    m.enter = "\x1b[?1034;1036s\x1b[?1034l\x1b[?1036h";
    m.leave = "\x1b[?1034;1036r";
    return m;
  }
  // Elsewhere only what the terminal's entry names; its state before is
  // unknown, so meta mode is left off.
  m.enter = std::string(rmm);
  return m;
}

}  // namespace platform
