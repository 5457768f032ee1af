// Code page 437, the PC's character set, as the terminal shows it: Unicode
// where the locale is UTF-8, else the terminal's line drawing and ASCII.
#pragma once

#include <cstdint>

namespace platform {

// The Unicode character of a code page 437 byte. Byte 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t ch);

// The code page 437 byte of a typed character, or 0 when the code page has
// none. The control-character pictures (1..31, 127) are never typed keys.
uint16_t cp437_from_unicode(char32_t cp);

// The terminal's line-drawing characters that stand in for code page 437
// without a UTF-8 locale.
enum class LineGlyph : uint8_t {
  None,
  ULCorner,
  URCorner,
  LLCorner,
  LRCorner,
  HLine,
  VLine,
  LTee,
  RTee,
  TTee,
  BTee,
  Plus,
  Block,
  Board,
  Bullet,
  Diamond,
  Degree,
  PlusMinus,
  LessEqual,
  GreaterEqual,
  Pi,
  Sterling,
  UArrow,
  DArrow,
  LArrow,
  RArrow,
};

// The line-drawing stand-in of a byte, or None.
LineGlyph cp437_line_glyph(uint8_t ch);

// A printable ASCII stand-in for every byte.
char cp437_ascii(uint8_t ch);

// Sets the character locale from the environment for the terminal's output
// (numbers stay in the C locale) and tells whether it is UTF-8.
bool use_terminal_locale();

}  // namespace platform
