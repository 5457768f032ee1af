// The PC's sixteen text colours on a terminal: what an attribute byte
// becomes at each colour depth the terminal offers, and the escape
// sequences that set a colour on standard output. No terminal is touched
// here, so every mapping can be checked directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class ColourDepth {
  Mono,        // no colours (or NO_COLOR): normal, bold and reverse
  Ansi8,       // 8 colours: bright foregrounds as bold
  Ansi16,      // 16 colours: bright foregrounds as the bright colours
  Palette256,  // xterm's 256: the nearest fixed entries to the PC values
  Direct,      // colour numbers are 0xRRGGBB values
};

// The depth to draw in: no_color when NO_COLOR is set, has_colours and
// colours as terminfo says, rgb when its entry has the RGB flag.
ColourDepth colour_depth(bool no_color, bool has_colours, int colours, bool rgb);

// The terminal description to use instead of TERM's, or "" for TERM's own:
// a TERM of 8 or 16 colours (colours) on a terminal known to show 256 (an
// xterm, which sets XTERM_VERSION, under a TERM of the xterm family; or any
// terminal that sets COLORTERM) takes the 256-colour entry of its family,
// "xterm-color" becoming "xterm-256color". The caller checks that the
// entry exists and has 256 colours.
std::string richer_terminal_name(std::string_view term, int colours, bool xterm_version, bool colorterm);

// The PC's own value of colour pc (0..15) as 0xRRGGBB.
uint32_t pc_rgb(int pc);

// The terminal's colour number for PC colour pc (0..15) at depth; at Ansi8
// the bright half maps onto the dark one (the cell is bold instead).
int terminal_colour(ColourDepth depth, int pc);

// How one cell looks. fg and bg are terminal colour numbers, -1 for the
// terminal's own default (Mono only).
struct CellLook {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};
CellLook cell_look(ColourDepth depth, uint8_t attr);

// SGR sequence that sets PC colour fg on PC colour bg for text written to
// standard output, both always named; at Mono only normal or bold.
std::string console_sgr(ColourDepth depth, int fg, int bg);

}  // namespace platform
