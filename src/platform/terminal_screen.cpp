#include "platform/terminal_screen.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/meta_keys.h"
#include "platform/platform.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo.h"

namespace platform {

namespace {

struct ScreenState {
  SCREEN* term = nullptr;
  bool utf8 = true;
  bool mono = false;
  ColourDepth depth = ColourDepth::Mono;
  bool released = false;
  bool keyboard_kept = false;  // released, with the tty still in the program's modes
  bool too_small = false;
  bool shown_valid = false;
  std::array<uint8_t, kVideoBytes> shown{};
  int cursor_col = 0;
  int cursor_row = kScreenRows;
  int shown_cursor_col = -1;
  int shown_cursor_row = -1;
  int cursor_visible = -1;              // as last told to the terminal; -1 unknown
  bool can_hide = true;                 // the terminal has a way to hide its cursor (civis)
  std::array<short, 16 * 8> pair_of{};  // colour pair of bg * 16 + fg; -1 none yet
  int next_pair = 1;
  std::array<wchar_t, 256> glyph{};  // what each byte shows as, UTF-8 locales
  termios shell_modes{};
  std::string leave;  // what a signal handler writes to give the terminal back
  MetaKeyModes meta_modes;
};

ScreenState s;

// One colour pair per (foreground, background) of the attribute byte; with
// 8 colours a bright foreground shares its dark one's pair, as terminals of
// 8 colours offer only 64 pairs.
short pair_for(uint8_t attr) {
  short& p = s.pair_of[attr & (s.depth == ColourDepth::Ansi8 ? 0x77 : 0x7F)];
  if (p >= 0) return p;
  p = 0;  // out of pairs: the terminal's default colours
  if (s.next_pair < COLOR_PAIRS && s.next_pair < 0x7FFF) {
    CellLook look = cell_look(s.depth, attr);
    if (init_extended_pair(s.next_pair, look.fg, look.bg) == OK) p = static_cast<short>(s.next_pair++);
  }
  return p;
}

void cell_style(uint8_t attr, attr_t* attrs, short* pair) {
  CellLook look = cell_look(s.depth, attr);
  *attrs = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
  *pair = s.depth == ColourDepth::Mono ? 0 : pair_for(attr);
}

chtype line_char(LineGlyph g) {
  switch (g) {
    case LineGlyph::ULCorner: return ACS_ULCORNER;
    case LineGlyph::URCorner: return ACS_URCORNER;
    case LineGlyph::LLCorner: return ACS_LLCORNER;
    case LineGlyph::LRCorner: return ACS_LRCORNER;
    case LineGlyph::HLine: return ACS_HLINE;
    case LineGlyph::VLine: return ACS_VLINE;
    case LineGlyph::LTee: return ACS_LTEE;
    case LineGlyph::RTee: return ACS_RTEE;
    case LineGlyph::TTee: return ACS_TTEE;
    case LineGlyph::BTee: return ACS_BTEE;
    case LineGlyph::Plus: return ACS_PLUS;
    case LineGlyph::Block: return ACS_BLOCK;
    case LineGlyph::Board: return ACS_CKBOARD;
    case LineGlyph::Bullet: return ACS_BULLET;
    case LineGlyph::Diamond: return ACS_DIAMOND;
    case LineGlyph::Degree: return ACS_DEGREE;
    case LineGlyph::PlusMinus: return ACS_PLMINUS;
    case LineGlyph::LessEqual: return ACS_LEQUAL;
    case LineGlyph::GreaterEqual: return ACS_GEQUAL;
    case LineGlyph::Pi: return ACS_PI;
    case LineGlyph::Sterling: return ACS_STERLING;
    case LineGlyph::UArrow: return ACS_UARROW;
    case LineGlyph::DArrow: return ACS_DARROW;
    case LineGlyph::LArrow: return ACS_LARROW;
    case LineGlyph::RArrow: return ACS_RARROW;
    case LineGlyph::None: break;
  }
  return '?';
}

void draw_cell(int col, int row) {
  int at = (row * kScreenCols + col) * 2;
  uint8_t ch = video[at];
  attr_t attrs;
  short pair;
  cell_style(video[at + 1], &attrs, &pair);
  if (s.utf8) {
    wchar_t wc[2] = {s.glyph[ch], 0};
    cchar_t cc;
    setcchar(&cc, wc, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cc);
    return;
  }
  LineGlyph g = cp437_line_glyph(ch);
  chtype c = g != LineGlyph::None        ? line_char(g)
             : (ch >= 0x20 && ch < 0x7F) ? ch
                                         : static_cast<chtype>(cp437_ascii(ch));
  mvwaddch(stdscr, row, col, c | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

// A capability's string without its padding ("$<5>").
std::string capability(const char* name) {
  const char* v = tigetstr(name);
  if (v == nullptr || v == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = v; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string_view env_text(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Writes straight to the terminal, after ncurses has written all it had.
void write_now(const std::string& bytes) {
  std::fflush(stdout);
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

bool terminal_size(int* cols, int* rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return false;
  *cols = ws.ws_col;
  *rows = ws.ws_row;
  return true;
}

// Clears the terminal and shows everything again at the current size, or
// the request to enlarge it.
void redraw_all() {
  int cols, rows;
  if (terminal_size(&cols, &rows) && (cols != COLS || rows != LINES)) resize_term(rows, cols);
  s.too_small = COLS < kScreenCols || LINES < kScreenRows;
  werase(stdscr);
  clearok(curscr, TRUE);
  s.shown_valid = false;
  s.cursor_visible = -1;
  if (s.too_small) {
    curs_set(0);
    s.cursor_visible = 0;
    mvwaddnstr(stdscr, 0, 0, kEnlargeNotice, COLS);
    wrefresh(stdscr);
    return;
  }
  screen_present();
}

}  // namespace

int screen_start(bool utf8, bool no_color) {
  if (s.term != nullptr) return s.mono ? kModeMono : kModeColour;
  if (tcgetattr(STDIN_FILENO, &s.shell_modes) != 0) return kModeUnsupported;
  if (!terminal_can_address()) return kModeUnsupported;
  // A stock xterm says TERM=xterm, 8 colours, and shows 256: the entry of
  // 256 colours draws the PC's palette instead of bold on 8.
  const std::string richer = richer_terminal_name(env_text("TERM"), terminal_colours(nullptr),
                                                  !env_text("XTERM_VERSION").empty(),
                                                  !env_text("COLORTERM").empty());
  const bool use_richer = !no_color && !richer.empty() && terminal_colours(richer.c_str()) >= 256;
  s.term = newterm(use_richer ? richer.c_str() : nullptr, stdout, stdin);
  if (s.term == nullptr) return kModeUnsupported;
  set_term(s.term);
  raw();  // Ctrl-C, Ctrl-S and Ctrl-Z are keys
  noecho();
  nonl();
  // Alt-letters must arrive as Esc + letter; meta mode would make them
  // eighth-bit characters.
  s.meta_modes = meta_key_modes(env_text("TERM"), capability("smm"), capability("rmm"));
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  typeahead(-1);  // always finish drawing, even with keys waiting
  s.utf8 = utf8;
  s.depth = colour_depth(no_color, has_colors(), has_colors() ? tigetnum("colors") : 0, tigetflag("RGB") > 0);
  s.mono = s.depth == ColourDepth::Mono;
  if (!s.mono) start_color();
  s.pair_of.fill(-1);
  for (int b = 0; b < 256; ++b) {
    // A character the terminal would show wider than one cell would push
    // the rest of the row out of place; its ASCII stand-in is shown instead.
    wchar_t wc = static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(b)));
    s.glyph[b] = wcwidth(wc) == 1 ? wc : static_cast<wchar_t>(cp437_ascii(static_cast<uint8_t>(b)));
  }
  s.leave = capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup") +
            s.meta_modes.leave;
  write_now(s.meta_modes.enter);
  arm_terminal_restore(s.shell_modes, s.leave);
  s.can_hide = curs_set(0) != ERR;
  s.cursor_visible = 0;
  int cols, rows;
  if (terminal_size(&cols, &rows) && (cols != COLS || rows != LINES)) resize_term(rows, cols);
  s.too_small = COLS < kScreenCols || LINES < kScreenRows;
  s.shown_valid = false;
  return s.mono ? kModeMono : kModeColour;
}

bool screen_started() { return s.term != nullptr; }

ColourDepth screen_colour_depth() { return s.depth; }

const termios& screen_shell_modes() { return s.shell_modes; }

void screen_present() {
  if (s.term == nullptr) return;
  if (s.released) {
    screen_retake();
    return;
  }
  if (s.too_small) return;
  bool changed = false;
  for (int row = 0; row < kScreenRows; ++row) {
    int at = row * kScreenCols * 2;
    if (s.shown_valid && std::memcmp(video.data() + at, s.shown.data() + at, kScreenCols * 2) == 0) continue;
    for (int col = 0; col < kScreenCols; ++col) {
      int c = at + col * 2;
      if (s.shown_valid && video[c] == s.shown[c] && video[c + 1] == s.shown[c + 1]) continue;
      draw_cell(col, row);
      changed = true;
    }
    std::memcpy(s.shown.data() + at, video.data() + at, kScreenCols * 2);
  }
  s.shown_valid = true;
  bool visible = s.cursor_row >= 0 && s.cursor_row < kScreenRows && s.cursor_col >= 0 &&
                 s.cursor_col < kScreenCols;
  // A cursor the terminal cannot hide waits at the bottom right, out of
  // the way, rather than wherever the last cell was drawn.
  const bool parked = !visible && !s.can_hide;
  if (static_cast<int>(visible) != s.cursor_visible) {
    if (s.can_hide) curs_set(visible ? 1 : 0);
    leaveok(stdscr, visible || parked ? FALSE : TRUE);
    s.cursor_visible = visible;
    s.shown_cursor_col = -1;
    changed = true;
  }
  if (visible || parked) {
    const int col = parked ? kScreenCols - 1 : s.cursor_col, row = parked ? kScreenRows - 1 : s.cursor_row;
    if (col != s.shown_cursor_col || row != s.shown_cursor_row) changed = true;
    wmove(stdscr, row, col);
    s.shown_cursor_col = col;
    s.shown_cursor_row = row;
  }
  if (changed) wrefresh(stdscr);
}

void screen_release() {
  if (s.term == nullptr || s.released) return;
  // The keyboard stays in the program's modes while the console's lines
  // are written (the exit banner, a fatal message, the line before the
  // shell): keys typed meanwhile are neither echoed into them nor signals
  // that end the program or discard its output. endwin puts back what it
  // holds as the shell's modes, so it is told that those are the current.
  def_shell_mode();
  endwin();
  write_now(s.meta_modes.leave);
  // The lines go out as the shell's do (a line feed starts a new line).
  termios kept{};
  if (tcgetattr(STDIN_FILENO, &kept) == 0) {
    kept.c_oflag = s.shell_modes.c_oflag;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &kept);
  }
  s.released = true;
  s.keyboard_kept = true;
  // A signal that ends the program now gives back the modes alone.
  arm_terminal_restore(s.shell_modes, "");
}

void screen_give_keyboard() {
  if (s.term == nullptr || !s.released || !s.keyboard_kept) return;
  // From here until the program's modes are back (screen_retake), or for
  // good on the way out, Ctrl-C, Ctrl-\ and Ctrl-Z are signals meant for
  // the shell, not for the program.
  hold_job_signals();
  std::fflush(stdout);
  while (tcsetattr(STDIN_FILENO, TCSADRAIN, &s.shell_modes) != 0 && errno == EINTR) {
  }
  s.keyboard_kept = false;
  disarm_terminal_restore();
}

void screen_retake() {
  if (s.term == nullptr) return;
  const bool keyboard_was_given = s.released && !s.keyboard_kept;
  s.released = false;
  s.keyboard_kept = false;
  arm_terminal_restore(s.shell_modes, s.leave);
  write_now(s.meta_modes.enter);
  // The next refresh comes back from the normal mode: ncurses sets the
  // program's tty modes and the alternate screen again.
  redraw_all();
  if (keyboard_was_given) release_job_signals();
}

void screen_resized() {
  // Given back: taking the screen again looks at the size then.
  if (s.term == nullptr || s.released) return;
  redraw_all();
}

void screen_set_cursor(int col, int row) {
  s.cursor_col = col;
  s.cursor_row = row;
}

void screen_clear_console() {
  screen_release();
  if (s.term == nullptr) return;
  const std::string clear = capability("clear");
  write_now(clear.empty() ? "\x1b[H\x1b[2J" : clear);
}

void screen_bell() {
  if (s.term != nullptr && !s.released) {
    beep();
    return;
  }
  std::fputs("\a", stdout);
  std::fflush(stdout);
}

void screen_stop() {
  screen_release();
  screen_give_keyboard();
  std::fflush(stdout);
}

}  // namespace platform
