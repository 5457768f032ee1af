/*
 * Checks the two conversions from table or screen text to numbers: field_number for whole numbers
 * and field_value for floats. Both read a leading number and give 0 where there is none. The tests
 * stress where reading stops, because a field may have no terminator and may be followed directly
 * by the digits of the next one.
 */
#include "dbase/field_assignment.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

TEST(FieldNumber, ReadsLikeTheDecimalConversion) {
  struct Case {
    const char* text;
    int n;
  } cases[] = {{"1", 1},   {"22", 22},
               {" 7", 7},  {"+3", 3},
               {"-2", -2}, {"0", 0},
               {"", 0},    {"ab", 0},
               {"3x", 3},  {"- 4", 0},
               {"x3", 0},  {"\t5", 5},
               {"99", 99}, {"12345678901234567890", 100000 * 10 + 1}};
  for (const Case& c : cases) {
    int n = field_number(c.text);
    // The entry of 1000001 is only a mark for "too large": the exact result is left open, but it
    // must stay above 1000 and not wrap to a small, valid-looking number.
    if (c.n > 1000)
      EXPECT_GT(n, 1000) << c.text;  // far out of range, never wrapped round
    else
      EXPECT_EQ(n, c.n) << '"' << c.text << '"';
  }
}

TEST(FieldNumber, StopsAtTheEndOfAnUnterminatedField) {
  std::array<char, 3> id = {'1', '2', '3'};
  EXPECT_EQ(field_number(field_text(id)), 123);
}

// Infinity, NaN and hexadecimal text give 0 although strtod would accept them, and values beyond
// the float range stop at FLT_MAX with their sign.
TEST(FieldValue, DecimalNumbersAndNothingElse) {
  struct Case {
    const char* text;
    float v;
  } cases[] = {{"   1.500", 1.5f}, {"  -2.250", -2.25f}, {"12", 12.0f},        {"T", 0.0f},
               {"F", 0.0f},        {"?", 0.0f},          {"", 0.0f},           {"  ", 0.0f},
               {"abc", 0.0f},      {" .5", 0.5f},        {"-.25", -0.25f},     {"1e3", 1000.0f},
               {"inf", 0.0f},      {"nan", 0.0f},        {"0x10", 0.0f},       {"-0x1p3", 0.0f},
               {"3.5abc", 3.5f},   {"1e999", FLT_MAX},   {"-1e999", -FLT_MAX}, {"1e39", FLT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(field_value(c.text), c.v) << '"' << c.text << '"';
}

TEST(FieldValue, SameAsTheStandardConversionBitForBit) {
  // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  // The longest text is a sign, 19 digits, a point, 24 digits and the terminator, 46 bytes.
  char text[64];
  for (int k = 0; k < 200000; ++k) {
    int whole = static_cast<int>(rng() % 20);
    int frac = static_cast<int>(rng() % 25);
    int len = 0;
    text[len++] = rng() % 3 == 0 ? '-' : ' ';
    for (int i = 0; i < whole; ++i) text[len++] = static_cast<char>('0' + rng() % 10);
    // With neither whole nor fraction digits chosen, a point and one digit are still written, so
    // the text is never without a digit.
    if (frac > 0 || whole == 0) {
      text[len++] = '.';
      for (int i = 0; i < (frac > 0 ? frac : 1); ++i) text[len++] = static_cast<char>('0' + rng() % 10);
    }
    text[len] = '\0';
    float expected = static_cast<float>(std::strtod(text, nullptr));
    float got = field_value(text);
    // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << '"' << text << '"';
    // The same bytes as a field in a record, followed by the next field's digits.
    std::string record = std::string(text) + "987e5";
    // The view ends before the added digits; reading on would turn 12 into 12987e5.
    float in_record = field_value(std::string_view(record).substr(0, static_cast<size_t>(len)));
    ASSERT_EQ(std::memcmp(&in_record, &expected, sizeof got), 0) << '"' << text << '"';
  }
}

// The length cuts the text at awkward places: "1e3" cut to 2 leaves "1e", where the exponent has
// no digits and the value is 1. A zero byte inside the length ends the number too, so 7, zero, 8
// reads as 7.
TEST(FieldValue, AFieldInARecordEndsAtItsLastByte) {
  struct Case {
    const char* bytes;
    size_t length;
    float v;
  } cases[] = {{"  12345", 4, 12.0f},
               {" 1.5e3", 4, 1.5f},
               {"1e3", 2, 1.0f},
               {" 0x1", 2, 0.0f},
               {"  -", 2, 0.0f},
               {".5", 1, 0.0f},
               {"7\0"
                "8",
                3, 7.0f},
               {"", 0, 0.0f},
               {"3.25e1x", 6, 32.5f},
               {"   ", 3, 0.0f}};
  for (const Case& c : cases)
    EXPECT_EQ(field_value(std::string_view(c.bytes, c.length)), c.v) << '"' << c.bytes << '"' << c.length;
}

}  // namespace
