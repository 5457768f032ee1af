#include "core/value_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

void value_text(float v, CellText& out) {
  // (double)v * 1e5 is exact (24 + 17 bits), and rounding it to an integer
  // in the current mode is what printf does with the exact decimal value.
  // Batch re-commits dozens of cells per record, so the usual case (below
  // 1000 in magnitude) is formatted here directly.
  double scaled = static_cast<double>(v) * 100000.0;
  if (!(std::fabs(scaled) < 1e8)) {
    char text[64];
    std::snprintf(text, sizeof text, "%8.5f", static_cast<double>(v));
    set_text(out, text);
    return;
  }
  long units = std::lrint(scaled);
  auto u = static_cast<uint32_t>(units < 0 ? -units : units);
  char text[16];
  int p = sizeof text;
  for (int i = 0; i < 5; ++i) {
    text[--p] = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  text[--p] = '.';
  do {
    text[--p] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (std::signbit(v)) text[--p] = '-';
  int len = static_cast<int>(sizeof text) - p;
  // Right-aligned in 8 characters; a longer text keeps its first 8.
  int at = 0;
  for (; at < 8 - len; ++at) out[at] = ' ';
  for (int i = 0; at < 8 && i < len; ++i) out[at++] = text[p + i];
  out[8] = '\0';
}
