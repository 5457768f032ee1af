/*
 * Turns PC colour numbers and attribute bytes into terminal colour numbers for cells and into
 * escape text for standard output. The depth from colour_depth is passed into each conversion, not
 * remembered here. cell_look takes its numbers from terminal_colour, while console_sgr builds text
 * through sgr_colour, which shares the same red-blue swap, palette table and RGB values, so both
 * paths agree on a colour. The only state kept between calls is the palette table, filled on first
 * use.
 */
#include "platform/colour_map.h"

#include <cstdio>

namespace platform {

namespace {

// PC colours number red and blue the other way round from ANSI ones.
int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

int channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Entries 16..255 of the 256-colour palette are fixed (0..15 are the
// user's theme): a 6 x 6 x 6 cube and a ramp of 24 greys.
uint32_t palette_rgb(int index) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    uint32_t g = static_cast<uint32_t>(8 + 10 * (index - 232));
    return g << 16 | g << 8 | g;
  }
  int i = index - 16;
  // Index 196 gives i = 180, so levels 5, 0, 0 and the colour 0xFF0000.
  return static_cast<uint32_t>(kLevels[i / 36]) << 16 | static_cast<uint32_t>(kLevels[i / 6 % 6]) << 8 |
         static_cast<uint32_t>(kLevels[i % 6]);
}

// Tries all 240 fixed entries by squared RGB distance; on a tie the lower index stays. For
// 0xAAAAAA, grey 248 (168 per channel, distance 12) beats the cube's 175 (distance 75).
int nearest_palette_entry(uint32_t rgb) {
  int best = 16;
  long best_distance = -1;
  for (int index = 16; index < 256; ++index) {
    uint32_t p = palette_rgb(index);
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      long d = channel(rgb, shift) - channel(p, shift);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

// The SGR parameters of one colour; base is 30 (foreground) or 40.
std::string sgr_colour(ColourDepth depth, int pc, int base) {
  char text[32];
  switch (depth) {
    case ColourDepth::Mono: return {};
    case ColourDepth::Ansi8: std::snprintf(text, sizeof text, "%d", base + ansi_colour(pc & 7)); break;
    case ColourDepth::Ansi16:
      // Bright colours have their own range 60 above the base: pc 12 as foreground is 90 + 1 = 91.
      std::snprintf(text, sizeof text, "%d", ((pc & 8) ? base + 60 : base) + ansi_colour(pc & 7));
      break;
    case ColourDepth::Palette256:
      std::snprintf(text, sizeof text, "%d;5;%d", base + 8, terminal_colour(depth, pc));
      break;
    case ColourDepth::Direct: {
      uint32_t rgb = pc_rgb(pc);
      std::snprintf(text, sizeof text, "%d;2;%d;%d;%d", base + 8, channel(rgb, 16), channel(rgb, 8),
                    channel(rgb, 0));
      break;
    }
  }
  return text;
}

}  // namespace

ColourDepth colour_depth(bool no_color, bool has_colours, int colours, bool rgb) {
  if (no_color || !has_colours || colours < 8) return ColourDepth::Mono;
  // Tested before the 256 case, which a direct-colour count would also pass; without the flag such
  // a terminal gets the palette.
  if (rgb && colours >= 0x1000000) return ColourDepth::Direct;
  if (colours >= 256) return ColourDepth::Palette256;
  if (colours >= 16) return ColourDepth::Ansi16;
  return ColourDepth::Ansi8;
}

std::string richer_terminal_name(std::string_view term, int colours, bool xterm_version, bool colorterm) {
  if (colours < 8 || colours >= 256 || term.empty()) return {};
  const bool xterm_family = term == "xterm" || term.rfind("xterm-", 0) == 0;
  if (!(xterm_version && xterm_family) && !colorterm) return {};
  // The family's name, without a suffix that names its colours.
  std::string_view family = term;
  // The size test keeps the family from becoming empty, and at most one suffix comes off.
  for (std::string_view suffix : {"-color", "-16color", "-88color", "-8color"})
    if (family.size() > suffix.size() && family.substr(family.size() - suffix.size()) == suffix) {
      family.remove_suffix(suffix.size());
      break;
    }
  return std::string(family) + "-256color";
}

uint32_t pc_rgb(int pc) {
  static constexpr uint32_t kRgb[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  return kRgb[pc & 15];
}

int terminal_colour(ColourDepth depth, int pc) {
  // Keeps the table index below in range for any pc.
  pc &= 15;
  switch (depth) {
    case ColourDepth::Mono: return -1;
    case ColourDepth::Ansi8: return ansi_colour(pc & 7);
    case ColourDepth::Ansi16: return ansi_colour(pc & 7) + (pc & 8);
    case ColourDepth::Palette256: {
      // Built once, so the palette search is not repeated for every cell drawn.
      static const auto table = [] {
        struct {
          int entry[16];
        } t{};
        for (int c = 0; c < 16; ++c) t.entry[c] = nearest_palette_entry(pc_rgb(c));
        return t;
      }();
      return table.entry[pc];
    }
    case ColourDepth::Direct: return static_cast<int>(pc_rgb(pc));
  }
  return -1;
}

CellLook cell_look(ColourDepth depth, uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;  // bit 7 is blink on a PC; not shown
  CellLook look;
  if (depth == ColourDepth::Mono) {
    // Without colours, any background but black shows as reverse.
    look.reverse = bg != 0;
    look.bold = (fg & 8) != 0;
    return look;
  }
  look.fg = terminal_colour(depth, fg);
  look.bg = terminal_colour(depth, bg);
  // Only Ansi8 loses the bright bit in its number: attribute 0x1E there gives fg 3, bg 4 and bold.
  look.bold = depth == ColourDepth::Ansi8 && (fg & 8) != 0;
  return look;
}

std::string console_sgr(ColourDepth depth, int fg, int bg) {
  if (depth == ColourDepth::Mono) return (fg & 8) ? "\x1b[0;1m" : "\x1b[0m";
  // The leading 0 resets earlier attributes, so bold from a previous call cannot linger. Colours
  // 14 on 1 at Ansi8 give 0;1;33;44.
  std::string seq = "\x1b[0;";
  if (depth == ColourDepth::Ansi8 && (fg & 8)) seq += "1;";
  seq += sgr_colour(depth, fg, 30) + ";" + sgr_colour(depth, bg & 7, 40) + "m";
  return seq;
}

}  // namespace platform
