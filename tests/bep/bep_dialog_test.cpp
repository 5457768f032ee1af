/*
 * Types into the BEP parameter dialog with scripted keys and checks its layout, its limits and
 * what reaches bep_net. Each Dialog starts from the default parameters, so values a test sets
 * itself must be set after it is built. Leaving a field with a key converts its text and stores
 * it; Left or Right closes the dialog with result 1, Esc with 0. When the keys run out first, the
 * dialog stays open and its fields can still be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bep/bep_dialog.h"
#include "bep/bep_session.h"
#include "support/scripted.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
struct Dialog {
  Scripted s;
  // Neither of the dialog's own results, so 99 remains if bep_parameters has not returned.
  uint16_t result = 99;
  // Moves down to line, types text there, then presses the ending keys.
  int run(int line, const std::string& text, std::vector<uint16_t> then) {
    for (int i = 0; i < line; ++i) s.keys({key::Down});
    s.type(text);
    for (uint16_t k : then) s.keys({k});
    return s.run([&] { result = bep_parameters(); });
  }
};
}  // namespace

TEST(BepParameters, OpensFramedAtColumn33WithTheDefaults) {
  Dialog d;
  EXPECT_EQ(d.run(0, "", {}), -1);
  EXPECT_EQ(cell_char(33, 2), 0xDA);
  EXPECT_EQ(cell_char(58, 8), 0xD9);
  EXPECT_EQ(text_at(34, 3, 13), " Batch Cycle ");
  EXPECT_EQ(text_at(34, 7, 13), " Rnd Ratio   ");
  // The edited field is 10 columns wide from 47, with its text one column in, so values line up at
  // column 48 whether or not they are being edited.
  EXPECT_EQ(text_at(47, 3, 10), " 1        ");
  EXPECT_TRUE(attr_run(47, 3, 10, 0x2F));  // being edited
  EXPECT_EQ(text_at(48, 4, 8), "1       ");
  EXPECT_EQ(text_at(48, 5, 8), " 1.00000");
  EXPECT_EQ(text_at(48, 6, 8), " 0.50000");
  EXPECT_EQ(text_at(48, 7, 8), " 1.00000");
  EXPECT_TRUE(attr_run(34, 4, 24, 0x70));
}

TEST(BepParameters, ValuesAreClampedAndShownConvertedAfterTheNextKey) {
  struct Case {
    int line;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {{0, "0", "1"},
                        {0, "1000", "999"},
                        {0, "12345678", "999"},
                        {0, "abc", "1"},
                        {0, "-5", "1"},
                        {1, "99999", "9999"},
                        {1, "42", "42"},
                        {2, "-2", "-2.00000"},
                        {2, "0", " 0.00000"},
                        {3, "-0.3", " 0.30000"},
                        {4, "2", " 1.00000"},
                        {4, "-0.25", " 0.25000"},
                        {3, " 1.5e1", "15.00000"},
                        {2, "0x10", " 0.00000"},
                        {2, "inf", " 0.00000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    Dialog d;
    d.run(c.line, c.typed, {key::Enter});
    EXPECT_EQ(std::string(Fld_Table[c.line].text), c.shown);
  }
}

TEST(BepParameters, StoresAsFloat32) {
  Dialog d;
  d.run(3, "-0.3", {key::Down, '0', '.', '1', key::Right});
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(bep_net.eta, 0.3f);
  EXPECT_EQ(bep_net.rnd_ratio, 0.1f);
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(Fld_Avail, 0);
}

TEST(BepParameters, EnterKeepsTheFocusAndUpDownWrap) {
  Dialog d;
  d.run(0, "5", {key::Enter, '6', key::Up, '0', '.', '5', key::Down, '7', key::Left});
  EXPECT_EQ(bep_net.batch_cycle, 7);   // Enter stayed on line 0, Down wrapped back
  EXPECT_EQ(bep_net.rnd_ratio, 0.5f);  // Up from line 0 went to line 4
  EXPECT_EQ(d.result, 1);
}

TEST(BepParameters, EscDropsOnlyTheFieldBeingTyped) {
  Dialog d;
  d.run(0, "7", {key::Down, '9', key::Esc});
  EXPECT_EQ(d.result, 0);
  // Down had already stored the 7, so result 0 does not mean that nothing changed; just the 9
  // still being typed is lost.
  EXPECT_EQ(bep_net.batch_cycle, 7);
  EXPECT_EQ(bep_net.batch_dbase, 1);
  EXPECT_EQ(Win_Avail, 0);
}

TEST(BepParameters, LimitsForOtherCallers) {
  EXPECT_EQ(bep_clamp_batch_cycle(0), 1);
  EXPECT_EQ(bep_clamp_batch_cycle(1000000), 999);
  EXPECT_EQ(bep_clamp_batch_dbase(-3), 1);
  EXPECT_EQ(bep_clamp_batch_dbase(10000), 9999);
  EXPECT_EQ(bep_limit_eta(-0.3), 0.3f);
  // The sign goes first and the cap follows: -7 becomes 7, then 1.
  EXPECT_EQ(bep_limit_rnd_ratio(-7), 1.0f);
  EXPECT_EQ(bep_limit_sig_gain(-0.5), -0.5f);
}

// A field the cursor only passes keeps its value exactly, not the value its
// "%8.5f" text reads back as; one typed into takes the typed value.
TEST(BepParameters, FieldsOnlyPassedKeepTheirValuesExactly) {
  struct Case {
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {{{key::Esc}},
                        {{key::Down, key::Down, key::Down, key::Down, key::Esc}},
                        {{key::Up, key::Enter, key::Up, key::Right}},
                        {{key::Down, key::Down, key::Left}}};
  for (const Case& c : cases) {
    Dialog d;
    // These values have more digits than five decimals can show: 2.345678 appears as 2.34568, so
    // storing the text back would change it.
    bep_net.sig_gain = 2.345678f;
    bep_net.eta = 0.123456789f;
    bep_net.rnd_ratio = 0.333333343f;
    d.run(0, "", c.keys);
    EXPECT_EQ(bep_net.sig_gain, 2.345678f) << c.keys.size();
    EXPECT_EQ(bep_net.eta, 0.123456789f);
    EXPECT_EQ(bep_net.rnd_ratio, 0.333333343f);
  }
  Dialog typed;
  bep_net.sig_gain = 2.345678f;
  // The eight typed characters are converted as they stand, before the display rounds them, so the
  // sixth decimal survives.
  typed.run(2, "2.345678", {key::Down, key::Esc});
  EXPECT_EQ(bep_net.sig_gain, 2.345678f);
  EXPECT_EQ(bep_net.eta, 0.5f);
}
