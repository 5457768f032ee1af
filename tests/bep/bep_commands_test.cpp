/*
 * Drives the BEP menu commands with scripted keys and checks the text they put on the screen and
 * what they leave in the globals bep_net and bep_run. A scripted run gives -1 when the command
 * stops at a box waiting for a key, and -2 when it runs to its end. Most tests set flags, masks or
 * values first, run a command through message_of, then compare weights, ids and flags. Menu layers
 * count from 1 while the net's arrays count from 0, so menu_layer 4 means layer_off[3]; menu_layer
 * 5 is the output.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "bep/bep_commands.h"
#include "bep/bep_session.h"
#include "bep/layer_bar.h"
#include "core/random_unit.h"
#include "platform/pc_keys.h"
#include "shell/main_menu.h"
#include "support/scripted.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
// Runs a command until its message box waits for a key, and returns the
// message; the box is then closed again. Empty when no box was shown.
template <typename Fn>
std::string message_of(Scripted& s, Fn fn) {
  // The count taken before the run tells the command's own windows from those already open, so the
  // loop below closes just the new ones.
  int windows = Win_Avail;
  if (s.run(fn) != -1) return "";
  // The box frame stands in columns 19 and 61, which leaves 41 columns, 20 to 60, for the centred
  // message and its padding.
  std::string row = text_at(20, 12, 41);
  while (Win_Avail > windows) close_win(1);
  auto first = row.find_first_not_of(' ');
  auto last = row.find_last_not_of(' ');
  // A blank row has no first character to start from, and substr would throw on npos, so it gives
  // an empty string.
  return first == std::string::npos ? "" : row.substr(first, last - first + 1);
}

std::string id_of(const IdText& id) { return std::string(id.data()); }

// Equal values make results easy to predict: 22 values v normalize to v / sqrt(22 v * v) = 1 /
// sqrt(22), whatever positive v is. The out and err fields are left as they were.
void fill_net(float v) {
  for (auto& c : bep_net.inputs) c.val = v;
  for (auto& c : bep_net.targets) c.val = v;
  for (auto& row : bep_net.pes)
    for (auto& pe : row) pe.w.fill(v);
}
}  // namespace

TEST(BepCommands, MessageSitsCentredInTheBox) {
  Scripted s;
  ASSERT_EQ(s.run(bep_randomize_inputs), -1);
  // 16 characters: 20 - 8 columns right of the left frame column 19.
  EXPECT_EQ(text_at(31, 12, 16), "Input Randomized");
  EXPECT_EQ(text_at(19, 13, 43), "\xBA       Press Any Key to Continue...      \xBA");
}

TEST(BepCommands, RandomizeAllSkipsADisabledLayerSilently) {
  Scripted s;
  fill_net(0.5f);
  // The off flag and last_layer must agree: with index 3 off, the highest layer still on is index
  // 2.
  bep_net.layer_off[3] = 1;
  bep_net.last_layer = 2;
  // message_of reads the first box that waits, so a message from one of the inner steps would show
  // up here in place of the combined one.
  EXPECT_EQ(message_of(s, bep_randomize_all), "Input, Layers, and Output Randomized.");
  for (int r = 0; r < kBepRows; ++r) {
    EXPECT_NE(bep_net.inputs[r].val, 0.5f);
    EXPECT_NE(bep_net.targets[r].val, 0.5f);
    for (int L = 0; L < 3; ++L) EXPECT_NE(bep_net.pes[r][L].w[r], 0.5f);
    for (float w : bep_net.pes[r][3].w) EXPECT_EQ(w, 0.5f);
  }
  // Once the key comes, the flags are back and the layer bar points at Out.
  s.type("x");
  EXPECT_EQ(s.run(bep_randomize_all), -2);
  EXPECT_EQ(bep_run.msg_on, 1);
  EXPECT_EQ(bep_run.quiet_run, 0);
  EXPECT_EQ(bep_run.menu_layer, 5);
  EXPECT_EQ(bep_run.need_rebuild, 1);
  EXPECT_EQ(Win_Avail, 0);
}

TEST(BepCommands, NormalizeAllUnderQuietRunShowsNothing) {
  Scripted s;
  fill_net(2.0f);
  bep_run.quiet_run = 1;
  EXPECT_EQ(s.run(bep_normalize_all), -2);  // no box waits for a key
  // The flag was 1 on entry and must still be 1, so the command may not simply clear it when done;
  // the test above covers an entry value of 0.
  EXPECT_EQ(bep_run.quiet_run, 1);
  EXPECT_EQ(bep_run.msg_on, 1);
  EXPECT_FLOAT_EQ(bep_net.inputs[0].val, 1.0f / std::sqrt(22.0f));
  EXPECT_FLOAT_EQ(bep_net.pes[4][3].w[7], 1.0f / std::sqrt(22.0f));
}

TEST(BepCommands, ToggleSwitchesOnlyTheTopLayerOffAndTheLowestOffLayerOn) {
  struct Step {
    int16_t menu_layer;
    const char* msg;
    int16_t last_layer;
    std::array<int16_t, 4> off;
  };
  // The rows form one sequence, each starting from the state the row before left, so their order
  // matters. Layer 3 is first refused because layer 4 above it is on. Once 4, 3 and 2 are off,
  // layer 3 is refused again because layer 2 below it is off, while layer 2 can come back on.
  const Step steps[] = {
      {3, "Layer Cannot be Disabled", 3, {0, 0, 0, 0}},
      {4, "Layer Disabled", 2, {0, 0, 0, 1}},
      {3, "Layer Disabled", 1, {0, 0, 1, 1}},
      {2, "Layer Disabled", 0, {0, 1, 1, 1}},
      {3, "Layer Cannot be Enabled", 0, {0, 1, 1, 1}},
      {1, "First Layer Cannot be Disabled", 0, {0, 1, 1, 1}},
      {2, "Layer Enabled", 1, {0, 0, 1, 1}},
  };
  Scripted s;
  bep_net.step_layer = 2;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.msg);
    bep_run.menu_layer = st.menu_layer;
    bep_run.msg_on = 0;  // the toggle speaks whatever the flags say
    bep_run.quiet_run = 1;
    EXPECT_EQ(message_of(s, bep_toggle_layer), st.msg);
    EXPECT_EQ(bep_net.last_layer, st.last_layer);
    EXPECT_EQ(bep_net.layer_off, st.off);
  }
  // The step position stays at 2 although last_layer went down to 0 on the way: toggling does not
  // move it.
  EXPECT_EQ(bep_net.step_layer, 2);
}

TEST(BepCommands, DisabledLayerRefusesRandomizeAndNormalize) {
  Scripted s;
  fill_net(0.5f);
  bep_net.layer_off[3] = 1;
  bep_run.menu_layer = 4;
  EXPECT_EQ(message_of(s, bep_randomize_layer), "Layer Cannot be Randomized");
  EXPECT_EQ(message_of(s, bep_normalize_layer), "Layer Cannot be Normalized");
  bep_run.quiet_run = 1;
  // Under quiet_run the refusal opens no box and the command runs to its end, yet the weights must
  // still be left alone.
  EXPECT_EQ(s.run(bep_randomize_layer), -2);
  for (auto& row : bep_net.pes)
    for (float w : row[3].w) EXPECT_EQ(w, 0.5f);
}

TEST(BepCommands, LayerRandomizeAndNormalizeReport) {
  Scripted s;
  fill_net(0.5f);
  bep_run.menu_layer = 2;
  // Masks weight 6 in the layer at index 1. The length then covers 21 weights of 0.5, giving 0.5 /
  // sqrt(21 * 0.25) = 1 / sqrt(21), and the masked weight keeps 0.5 through both commands.
  bep_net.cell_mask[6][weight_col(1)] = 1;
  EXPECT_EQ(message_of(s, bep_normalize_layer), "Layer Normalized");
  EXPECT_FLOAT_EQ(bep_net.pes[0][1].w[0], 1.0f / std::sqrt(21.0f));
  EXPECT_EQ(bep_net.pes[0][1].w[6], 0.5f);
  EXPECT_EQ(message_of(s, bep_randomize_layer), "Layer Randomized");
  EXPECT_EQ(bep_net.pes[0][1].w[6], 0.5f);
  EXPECT_EQ(bep_net.pes[0][0].w[0], 0.5f);
}

TEST(BepCommands, AlphabetOnADisabledLayerStillChangesItsIds) {
  Scripted s;
  bep_net.layer_off[2] = bep_net.layer_off[3] = 1;
  bep_run.menu_layer = 3;
  // Pick 2 gives letters and pick 3 numbers, counted from the row: row 21 becomes V, the 22nd
  // letter, or 22.
  bep_run.layer_pick = 2;
  EXPECT_EQ(message_of(s, bep_layer_ids), "Alphabet PE's");
  EXPECT_EQ(id_of(bep_net.pes[0][2].id), "A");
  EXPECT_EQ(id_of(bep_net.pes[21][2].id), "V");
  EXPECT_EQ(bep_run.need_rebuild, 1);
  bep_run.layer_pick = 3;
  EXPECT_EQ(message_of(s, bep_layer_ids), "Numerical PE's");
  EXPECT_EQ(id_of(bep_net.pes[21][2].id), "22");
}

TEST(BepCommands, HalfRatioGivesTheMeanOfOldAndRandom) {
  Scripted s;
  bep_net.rnd_ratio = 0.5f;
  for (auto& c : bep_net.targets) c.val = 0.75f;
  bep_net.cell_mask[2][10] = 1;
  seed_random(31);
  // The command is called directly here, so the key that closes its box has to be queued
  // beforehand.
  s.type("x");
  bep_randomize_targets();
  // The same seed replays the command's draws, so each expected value can be worked out from the
  // number the command used.
  seed_random(31);
  for (int i = 0; i < kBepRows; ++i) {
    if (i == 2) {
      EXPECT_EQ(bep_net.targets[i].val, 0.75f);
      // No draw is made for the masked cell. Drawing one here would shift the sequence, and the
      // rows after it would no longer match.
      continue;
    }
    float q = random_unit();
    EXPECT_EQ(bep_net.targets[i].val, (q + 0.75f) / 2.0f) << i;
  }
}

TEST(BepCommands, NormalizeOfAZeroVectorChangesNothingAndReportsSuccess) {
  Scripted s;
  EXPECT_EQ(message_of(s, bep_normalize_targets), "Output Normalized");
  for (auto& c : bep_net.targets) EXPECT_EQ(c.val, 0.0f);
  bep_net.inputs[0].val = 3.0f;
  bep_net.inputs[1].val = 4.0f;
  bep_net.inputs[2].val = 100.0f;
  // The masked 100 counts neither for the length nor for the change: sqrt(9 + 16) = 5 gives 0.6
  // and 0.8.
  bep_net.cell_mask[2][0] = 1;
  EXPECT_EQ(message_of(s, bep_normalize_inputs), "Input Normalized");
  EXPECT_EQ(bep_net.inputs[0].val, 0.6f);
  EXPECT_EQ(bep_net.inputs[1].val, 0.8f);
  EXPECT_EQ(bep_net.inputs[2].val, 100.0f);
}

TEST(BepCommands, IdCommandsOfTheBepMenu) {
  Scripted s;
  set_text(bep_net.inputs[0].id, "7");
  EXPECT_EQ(message_of(s, bep_ids_alpha), "Layers Alphabetized.");
  for (int L = 0; L < kBepLayers; ++L) EXPECT_EQ(id_of(bep_net.pes[1][L].id), "B");
  EXPECT_EQ(id_of(bep_net.inputs[0].id), "7");
  EXPECT_EQ(bep_run.layer_pick, 2);
  EXPECT_EQ(bep_run.menu_layer, 5);

  EXPECT_EQ(s.run(bep_ids_numbers), -2);  // no message
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(id_of(bep_net.pes[1][3].id), "2");
  // Numbering also covers the inputs, so the 7 that the alphabet command left in place is now
  // replaced.
  EXPECT_EQ(id_of(bep_net.inputs[0].id), "1");
  EXPECT_EQ(bep_run.layer_pick, 3);
  EXPECT_EQ(bep_run.msg_on, 1);

  bep_ids_standard();
  EXPECT_EQ(id_of(bep_net.pes[21][0].id), "V");
  EXPECT_EQ(id_of(bep_net.targets[21].id), "22");
  EXPECT_EQ(bep_run.menu_layer, 5);
  EXPECT_EQ(bep_run.msg_on, 1);
}

TEST(BepCommands, LayerBarAlphabetActsOnTheHighlightedLayer) {
  Scripted s;
  bep_run.menu_layer = 2;
  // Two Downs from the top entry reach pick 2, the alphabet entry, and Enter runs it on layer
  // index 1.
  s.keys({key::Down, key::Down, key::Enter});
  EXPECT_EQ(message_of(s, [] { run_layer_bar(); }), "Alphabet PE's");
  EXPECT_EQ(bep_run.layer_pick, 2);
  EXPECT_EQ(id_of(bep_net.pes[3][1].id), "D");
  EXPECT_EQ(id_of(bep_net.pes[3][0].id), "");
}

TEST(BepCommands, LetterAndNumberEntriesSetTheirPickThemselves) {
  Scripted s;
  bep_run.menu_layer = 1;
  bep_run.layer_pick = 0;  // a hot key leaves the pick where the highlight was
  EXPECT_EQ(message_of(s, bep_layer_alpha_ids), "Alphabet PE's");
  EXPECT_EQ(id_of(bep_net.pes[0][0].id), "A");
  EXPECT_EQ(bep_run.layer_pick, 2);
  EXPECT_EQ(message_of(s, bep_layer_number_ids), "Numerical PE's");
  EXPECT_EQ(id_of(bep_net.pes[0][0].id), "1");
  EXPECT_EQ(bep_run.layer_pick, 3);
}

TEST(BepCommands, LayerMenuHotLettersGiveTheirOwnIds) {
  struct Case {
    uint16_t letter;
    const char* message;
    const char* id;
  };
  for (const Case& c : {Case{'h', "Alphabet PE's", "D"}, Case{'u', "Numerical PE's", "4"}}) {
    Scripted s;
    bep_run.menu_layer = 1;
    // The highlight is put on an entry that would give the wrong result: for u it stands on pick
    // 2, so a command relying on the old pick would write D where 4 is wanted.
    bep_run.layer_pick = c.letter == 'h' ? 0 : 2;  // another item highlighted
    s.keys({c.letter});
    EXPECT_EQ(message_of(s, [] { run_layer_bar(); }), c.message);
    EXPECT_EQ(id_of(bep_net.pes[3][0].id), c.id);
  }
}
