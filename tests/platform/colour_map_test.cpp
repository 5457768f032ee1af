/*
 * Pins how PC text attributes, foreground in the low four bits and background above them, become
 * terminal colours. A depth is chosen first from what the terminal reports; it then decides what
 * terminal_colour, cell_look and console_sgr return for the same PC colour. Constants go straight
 * in, so no terminal is needed and the tests share no state. The last test covers picking a
 * terminal name that offers more colours.
 */
#include "platform/colour_map.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ColourMap, TheDepthFollowsWhatTheTerminalOffersAndNoColorWins) {
  struct Case {
    bool no_color, has_colours;
    int colours;
    bool rgb;
    ColourDepth depth;
  };
  // A count between two depths falls to the lower one: 88 gives Ansi16 and 2 gives Mono. 0x1000000
  // colours count as Direct only with rgb set, otherwise as Palette256. no_color overrides even a
  // terminal that offers both.
  const Case cases[] = {
      {false, true, 8, false, ColourDepth::Ansi8},
      {false, true, 16, false, ColourDepth::Ansi16},
      {false, true, 88, false, ColourDepth::Ansi16},
      {false, true, 256, false, ColourDepth::Palette256},
      {false, true, 0x1000000, true, ColourDepth::Direct},
      {false, true, 0x1000000, false, ColourDepth::Palette256},
      {false, false, 0, false, ColourDepth::Mono},
      {false, true, 2, false, ColourDepth::Mono},
      {true, true, 256, false, ColourDepth::Mono},
      {true, true, 0x1000000, true, ColourDepth::Mono},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colour_depth(c.no_color, c.has_colours, c.colours, c.rgb), c.depth) << c.colours;
}

TEST(ColourMap, SixteenColoursSwapRedAndBlueAndKeepTheBrightHalf) {
  // PC: 1 blue, 4 red, 6 brown, 14 yellow; ANSI: 1 red, 4 blue, 3 yellow.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The swap exchanges bits 0 and 2 of the colour number and leaves green and the bright bit
  // alone: PC 3 (binary 011) becomes 6 (110), and 11 becomes 14.
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_colour(ColourDepth::Ansi16, pc), expected[pc]) << pc;
  CellLook look = cell_look(ColourDepth::Ansi16, 0x1F);  // the desktop
  EXPECT_EQ(look.fg, 15);
  EXPECT_EQ(look.bg, 4);
  EXPECT_FALSE(look.bold);
}

TEST(ColourMap, EightColoursShowTheBrightHalfAsBold) {
  // 0x2F is foreground 15 on background 2. Eight colours have no 15, so the foreground becomes 15
  // - 8 = 7 and bold carries the brightness.
  CellLook look = cell_look(ColourDepth::Ansi8, 0x2F);  // the selection bar
  EXPECT_EQ(look.fg, 7);
  EXPECT_EQ(look.bg, 2);
  EXPECT_TRUE(look.bold);
  look = cell_look(ColourDepth::Ansi8, 0x74);  // a hot letter
  EXPECT_EQ(look.fg, 1);
  EXPECT_EQ(look.bg, 7);
  EXPECT_FALSE(look.bold);
}

TEST(ColourMap, TwoHundredFiftySixColoursTakeTheFixedEntriesNearestThePcValues) {
  // Never 0..15, which the user's theme may change; brown is #af5f00, not yellow.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // Entries from 16 up form a 6x6x6 cube numbered 16 + 36r + 6g + b, followed by a grey ramp from
  // 232. Brown, 130, is 16 + 36*3 + 6*1 + 0; the two PC greys, 7 and 8, take 248 and 240 from the
  // ramp.
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_colour(ColourDepth::Palette256, pc), expected[pc]) << pc;
  // The help window, white on brown.
  CellLook look = cell_look(ColourDepth::Palette256, 0x6F);
  EXPECT_EQ(look.fg, 231);
  EXPECT_EQ(look.bg, 130);
}

TEST(ColourMap, DirectColourIsThePcsOwnValues) {
  EXPECT_EQ(pc_rgb(6), 0xAA5500u);
  EXPECT_EQ(pc_rgb(7), 0xAAAAAAu);
  EXPECT_EQ(pc_rgb(8), 0x555555u);
  EXPECT_EQ(pc_rgb(14), 0xFFFF55u);
  CellLook look = cell_look(ColourDepth::Direct, 0x6E);  // yellow on brown
  EXPECT_EQ(look.fg, 0xFFFF55);
  EXPECT_EQ(look.bg, 0xAA5500);
  EXPECT_FALSE(look.bold);
}

TEST(ColourMap, MonochromeIsNormalBoldAndReverseWithTheDefaultColours) {
  struct Case {
    uint8_t attr;
    bool bold, reverse;
  };
  const Case cases[] = {{0x07, false, false},
                        {0x0F, true, false},
                        {0x70, false, true},
                        {0x1F, true, true},
                        {0xF0, false, true}};  // blink bit ignored
  // With no colours to send, these cases keep two facts: foreground bit 3 gives bold, and a
  // background other than black gives reverse. 0x1F has both; 0xF0 without its top bit is 0x70,
  // plain reverse.
  for (const Case& c : cases) {
    CellLook look = cell_look(ColourDepth::Mono, c.attr);
    EXPECT_EQ(look.fg, -1);
    EXPECT_EQ(look.bg, -1);
    EXPECT_EQ(look.bold, c.bold) << int(c.attr);
    EXPECT_EQ(look.reverse, c.reverse) << int(c.attr);
  }
}

TEST(ColourMap, ConsoleColoursAlwaysSetTheBackground) {
  struct Case {
    ColourDepth depth;
    int fg, bg;
    const char* sgr;
  };
  // Each string opens with 0, which resets earlier attributes. On Ansi16, PC 9 is bright blue,
  // which maps to 12, hence 90 + 4 = 94. Ansi8 writes 15 as 1;37 instead of 97. Mono sends no
  // colour numbers, only the reset and, for 15, bold.
  const Case cases[] = {
      {ColourDepth::Ansi8, 15, 0, "\x1b[0;1;37;40m"},
      {ColourDepth::Ansi8, 7, 0, "\x1b[0;37;40m"},
      {ColourDepth::Ansi16, 15, 0, "\x1b[0;97;40m"},
      {ColourDepth::Ansi16, 9, 0, "\x1b[0;94;40m"},
      {ColourDepth::Palette256, 15, 0, "\x1b[0;38;5;231;48;5;16m"},
      {ColourDepth::Palette256, 9, 0, "\x1b[0;38;5;63;48;5;16m"},
      {ColourDepth::Direct, 9, 0, "\x1b[0;38;2;85;85;255;48;2;0;0;0m"},
      {ColourDepth::Direct, 14, 6, "\x1b[0;38;2;255;255;85;48;2;170;85;0m"},
      {ColourDepth::Mono, 15, 0, "\x1b[0;1m"},
      {ColourDepth::Mono, 7, 0, "\x1b[0m"},
  };
  for (const Case& c : cases) EXPECT_EQ(console_sgr(c.depth, c.fg, c.bg), c.sgr) << c.fg << "/" << c.bg;
}

// A stock xterm says TERM=xterm (8 colours) and shows 256; so do terminals
// that set COLORTERM.
TEST(ColourMap, TerminalsKnownToShow256ColoursTakeTheirFamilysEntry) {
  struct Case {
    const char* term;
    int colours;
    bool xterm_version, colorterm;
    const char* name;
  };
  // An empty name means no richer entry is offered. A variant suffix gives way to the new one:
  // xterm-16color yields xterm-256color. Counts of 0 and -1 change nothing even with both signs
  // present.
  const Case cases[] = {
      {"xterm", 8, true, false, "xterm-256color"},
      {"xterm-color", 8, true, false, "xterm-256color"},
      {"xterm-16color", 16, true, false, "xterm-256color"},
      {"xterm", 8, false, false, ""},  // no sign of more colours
      {"screen", 8, true, false, ""},  // XTERM_VERSION says nothing of screen
      {"screen", 8, false, true, "screen-256color"},
      {"xterm-256color", 256, true, true, ""},  // has them already
      {"xterm-mono", 0, true, true, ""},        // asked for none
      {"vt100", -1, true, true, ""},            // no colours at all
      {"", 8, true, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(richer_terminal_name(c.term, c.colours, c.xterm_version, c.colorterm), c.name) << c.term;
}
