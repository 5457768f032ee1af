/*
 * Checks plain_decimal against strtod, the reference for every value it accepts. A fixed table of
 * texts draws the line between accepted and refused shapes, a packed record shows that the end
 * pointer bounds the read, and a seeded random run looks for rounding differences. field_value is
 * called on the table's texts too, so the short way and the general one must agree wherever the
 * short one applies.
 */
#include "dbase/plain_decimal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "dbase/field_assignment.h"

namespace {

// The float the general conversion gives for a decimal text: strtod's double, rounded.
float standard(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// Bytes are compared because == would let -0 pass for 0, and "-0" and "-000.000" must keep their
// sign.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The limit is 15 digits, with leading zeros counted: ".000000000000001" has 15 and is taken,
// while "0.000000000000001" has 16 and is refused although its value is the same. Blanks are
// allowed before the number, not after it.
TEST(PlainDecimal, TakesOnlyTheUsualShapeAndGivesStrtodsFloat) {
  struct Case {
    const char* text;
    bool plain;
  } cases[] = {
      {"0.4524", true},
      {"   1.500", true},
      {"  -2.250", true},
      {"12", true},
      {"007", true},
      {"-000.000", true},
      {"-0", true},
      {"-.0", true},
      {".5", true},
      {"5.", true},
      {"  -.25", true},
      {"0.1", true},
      {"0.3", true},
      {"16777217", true},
      {".000000000000001", true},
      {"0.000000000000001", false},
      {"999999999999999", true},
      {"99999999.9999999", true},
      {"1.00000005960464", true},
      {"0.33333333333333", true},
      {"8.589973e9", false},
      {"9999999999999999", false},
      {"0.0000000000000001", false},
      {"+1", false},
      {"1 ", false},
      {"1.5 ", false},
      {"\t1", false},
      {"", false},
      {"   ", false},
      {"-", false},
      {".", false},
      {"-.", false},
      {"--1", false},
      {"1.2.3", false},
      {"1e3", false},
      {"1E3", false},
      {"0x10", false},
      {"inf", false},
      {"nan", false},
      {"T", false},
      {"?", false},
      {"1-", false},
      {"- 1", false},
      {"1,5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::string text = c.text;
    float v = -123.0f;
    bool plain = plain_decimal(text.data(), text.data() + text.size(), v);
    EXPECT_EQ(plain, c.plain);
    if (plain) {
      EXPECT_TRUE(same_bits(v, standard(text))) << v << " against " << standard(text);
    }
    // Taken or not, the field's value is the general conversion's.
    float general = field_value(text);
    if (plain) {
      EXPECT_TRUE(same_bits(general, v));
    }
  }
}

TEST(PlainDecimal, EndsAtTheFieldsLastByteWhateverFollows) {
  std::string record = "  1.25-3.5e7";
  float v = 0.0f;
  // Bytes 0 to 5 hold "  1.25" and bytes 6 to 9 hold "-3.5". Taking in the last two bytes adds
  // "e7", an exponent, and the text is refused.
  ASSERT_TRUE(plain_decimal(record.data(), record.data() + 6, v));
  EXPECT_EQ(v, 1.25f);
  ASSERT_TRUE(plain_decimal(record.data() + 6, record.data() + 10, v));
  EXPECT_EQ(v, -3.5f);
  EXPECT_FALSE(plain_decimal(record.data() + 6, record.data() + 12, v));
}

// Random texts of the usual shape, up to 15 digits with the point anywhere,
// and random bytes from the characters numbers are made of.
TEST(PlainDecimal, SameAsStrtodBitForBitOnRandomTexts) {
  // The constant seed makes a failing text come up again on the next run.
  std::mt19937 rng(2026);
  const char alphabet[] = " -+.0123456789e";
  for (int k = 0; k < 300000; ++k) {
    std::string text(static_cast<size_t>(rng() % 4), ' ');
    if (rng() % 2 == 0) text += '-';
    int digits = 1 + static_cast<int>(rng() % 15);
    // With 3 digits the remainder is 0 to 4, so point runs from -1 to 3; 3 puts the point after
    // the last digit.
    int point = static_cast<int>(rng() % (digits + 2)) - 1;  // -1: none
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      // Long runs of 0 and 9 and halfway digits are where rounding goes wrong.
      unsigned kind = rng() % 4;
      text += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + rng() % 10);
    }
    if (point == digits) text += '.';
    float v;
    ASSERT_TRUE(plain_decimal(text.data(), text.data() + text.size(), v)) << '"' << text << '"';
    ASSERT_TRUE(same_bits(v, standard(text))) << '"' << text << '"';

    std::string noise(static_cast<size_t>(rng() % 10), ' ');
    // The 1 taken off keeps the terminating zero byte out of the noise.
    for (char& c : noise) c = alphabet[rng() % (sizeof alphabet - 1)];
    if (plain_decimal(noise.data(), noise.data() + noise.size(), v)) {
      char* end = nullptr;
      double d = std::strtod(noise.c_str(), &end);
      // strtod stops quietly at the first byte it can't use, so its end is checked: noise that was
      // accepted must be a number as a whole.
      ASSERT_EQ(end, noise.c_str() + noise.size()) << '"' << noise << '"';
      ASSERT_TRUE(same_bits(v, static_cast<float>(d))) << '"' << noise << '"';
    }
  }
}

}  // namespace
