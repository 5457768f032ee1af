/*
 * Checks the code page 437 tables in both directions and the two fallbacks used without UTF-8.
 * Bytes become Unicode for display, and typed Unicode becomes bytes again. The directions mirror
 * each other from 0x80 up, but not for the pictures shown in place of control codes.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

TEST(Cp437, ShowsTheCharactersTheScreensUse) {
  struct Case {
    uint8_t ch;
    char32_t u;
  };
  const Case cases[] = {
      {0xC9, 0x2554}, {0xBB, 0x2557}, {0xCD, 0x2550}, {0xBA, 0x2551}, {0xDA, 0x250C}, {0xC4, 0x2500},
      {0xB3, 0x2502}, {0xDB, 0x2588}, {0xFA, 0x00B7}, {0xB1, 0x2592}, {0xB0, 0x2591}, {0x82, 0x00E9},
      {0xE1, 0x00DF}, {0x41, 'A'},    {0x00, ' '},    {0x7F, 0x2302}, {0x01, 0x263A}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_to_unicode(c.ch), c.u) << int(c.ch);
}

TEST(Cp437, EveryUpperByteHasItsOwnCharacterAndComesBackFromIt) {
  std::set<char32_t> seen;
  // b is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  // insert().second is false for a repeat, so two bytes sharing a character fail here.
  for (int b = 0x80; b < 256; ++b) {
    char32_t u = cp437_to_unicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << b;
    EXPECT_EQ(cp437_from_unicode(u), b);
  }
}

TEST(Cp437, ControlPicturesAreNeverTypedKeys) {
  // Byte 0x01 is shown as U+263A, yet the way back gives 0, the same answer as for a character
  // outside the code page.
  EXPECT_EQ(cp437_from_unicode(0x263A), 0);  // would be Ctrl-A
  EXPECT_EQ(cp437_from_unicode(0x2302), 0);  // would be Delete
  EXPECT_EQ(cp437_from_unicode(0x20AC), 0);  // not in the code page
  EXPECT_EQ(cp437_from_unicode('q'), 'q');
}

TEST(Cp437, WithoutUtf8FramesUseTheTerminalsLinesAndAsciiElsewhere) {
  // Double and single frames share a glyph: 0xC9 and 0xDA both give ULCorner.
  EXPECT_EQ(cp437_line_glyph(0xC9), LineGlyph::ULCorner);
  EXPECT_EQ(cp437_line_glyph(0xDA), LineGlyph::ULCorner);
  EXPECT_EQ(cp437_line_glyph(0xBB), LineGlyph::URCorner);
  EXPECT_EQ(cp437_line_glyph(0xC8), LineGlyph::LLCorner);
  EXPECT_EQ(cp437_line_glyph(0xBC), LineGlyph::LRCorner);
  EXPECT_EQ(cp437_line_glyph(0xCD), LineGlyph::HLine);
  EXPECT_EQ(cp437_line_glyph(0xBA), LineGlyph::VLine);
  EXPECT_EQ(cp437_line_glyph(0xC3), LineGlyph::LTee);
  EXPECT_EQ(cp437_line_glyph(0xB4), LineGlyph::RTee);
  EXPECT_EQ(cp437_line_glyph(0xCB), LineGlyph::TTee);
  EXPECT_EQ(cp437_line_glyph(0xC1), LineGlyph::BTee);
  EXPECT_EQ(cp437_line_glyph(0xCE), LineGlyph::Plus);
  EXPECT_EQ(cp437_line_glyph(0xDB), LineGlyph::Block);
  EXPECT_EQ(cp437_line_glyph(0xB1), LineGlyph::Board);
  EXPECT_EQ(cp437_line_glyph(0xFA), LineGlyph::Bullet);
  EXPECT_EQ(cp437_line_glyph('A'), LineGlyph::None);
  EXPECT_EQ(cp437_line_glyph(0x82), LineGlyph::None);
  // Control codes are included: a raw one sent to the terminal could move the cursor instead of
  // filling a cell.
  for (int b = 0; b < 256; ++b) {
    char a = cp437_ascii(static_cast<uint8_t>(b));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(a, b);
    }
  }
  EXPECT_EQ(cp437_ascii(0xC4), '-');
  EXPECT_EQ(cp437_ascii(0xCD), '=');
  EXPECT_EQ(cp437_ascii(0x82), 'e');
}
