// The BEP operations change the net as their menu commands do, and show
// nothing: no window opens and no key is asked for.
#include <gtest/gtest.h>

#include <string>

#include "bep/bep_commands.h"
#include "bep/bep_operations.h"
#include "bep/bep_session.h"
#include "core/random_unit.h"
#include "netfiles/net_encode.h"
#include "platform/pc_keys.h"
#include "support/scripted.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
// A net with values and masks that every operation has something to do on.
void known_net() {
  // Start from the defaults so that nothing left by an earlier call reaches the bytes that are
  // compared later.
  bep_defaults();
  for (int r = 0; r < kBepRows; ++r) {
    // Inputs run from -0.3 to 0.3 over seven rows, so both signs occur; row 8 gives 0.1 * 1 - 0.3
    // = -0.2.
    bep_net.inputs[r].val = 0.1f * static_cast<float>(r % 7) - 0.3f;
    bep_net.targets[r].val = 0.05f * static_cast<float>(r % 5);
    for (int L = 0; L < kBepLayers; ++L)
      for (int j = 0; j < kBepRows; ++j) bep_net.pes[r][L].w[j] = 0.01f * static_cast<float>((r + j + L) % 9);
  }
  bep_net.cell_mask[3][0] = bep_net.cell_mask[5][10] = bep_net.cell_mask[7][4] = 1;
  // The flag and last_layer change together: with layer 3 off, the last enabled layer is index 2.
  bep_net.layer_off[3] = 1;
  bep_net.last_layer = 2;
  bep_net.rnd_ratio = 0.5f;
}

// The net after fn, from the known net and seed 7.
template <typename Fn>
std::string after(Fn fn) {
  known_net();
  // Seeding again before each fn gives the operation and its command the same random draws;
  // without it their nets would differ.
  seed_random(7);
  fn();
  return bep_file_bytes(bep_net);
}

struct Pair {
  const char* name;
  void (*op)(BepNet&);
  uint16_t (*command)();
  // Counts layers from 1, while the operations count from 0: randomize_layer2 passes 1 and is
  // paired with 2 here.
  int16_t menu_layer;  // for the layer commands
};

// These wrappers fix the extra arguments, so that each operation fits the plain function pointer
// in Pair.
void randomize_inputs(BepNet& n) { bep_op_randomize_inputs(n, program_random()); }
void randomize_layer2(BepNet& n) { bep_op_randomize_layer(n, 1, program_random()); }
void normalize_layer3(BepNet& n) { bep_op_normalize_layer(n, 2); }
void letters_layer1(BepNet& n) { bep_op_layer_ids(n, 0, true); }
void randomize_all(BepNet& n) { bep_op_randomize_all(n, program_random()); }
}  // namespace

TEST(BepOperations, ChangeTheNetAsTheirCommandsDoAndShowNothing) {
  const Pair pairs[] = {
      {"randomize inputs", randomize_inputs, bep_randomize_inputs, 0},
      {"normalize targets", bep_op_normalize_targets, bep_normalize_targets, 0},
      {"randomize layer", randomize_layer2, bep_randomize_layer, 2},
      {"normalize layer", normalize_layer3, bep_normalize_layer, 3},
      {"layer letters", letters_layer1, bep_layer_alpha_ids, 1},
      {"randomize all", randomize_all, bep_randomize_all, 0},
      {"normalize all", bep_op_normalize_all, bep_normalize_all, 0},
      {"alphabet", bep_op_alphabet_ids, bep_ids_alpha, 0},
      {"numbers", bep_op_number_ids, bep_ids_numbers, 0},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    Scripted s;
    std::string by_op;
    // No keys are scripted yet, so a read would run the script out and give -1; -2 means that the
    // function returned by itself.
    EXPECT_EQ(s.run([&] { by_op = after([&] { p.op(bep_net); }); }), -2);  // no key was asked for
    EXPECT_EQ(Win_Avail, 0);
    // The command, not the operation, asks the workspace to rebuild its cells.
    EXPECT_EQ(bep_run.need_rebuild, 0);
    // The command, its message box closed by a key.
    for (int i = 0; i < 4; ++i) s.keys({key::Esc});
    std::string by_command;
    s.run([&] {
      by_command = after([&] {
        // Set before the call, because a layer command takes its layer from here and not from an
        // argument.
        bep_run.menu_layer = p.menu_layer;
        p.command();
      });
    });
    // Compared inside EXPECT_TRUE, so a failure doesn't print the binary contents of both nets.
    EXPECT_TRUE(by_op == by_command);
    EXPECT_EQ(bep_run.need_rebuild, 1);
  }
}

TEST(BepOperations, ADisabledLayerIsRefusedAndLeftAlone) {
  Scripted s;
  known_net();
  std::string before = bep_file_bytes(bep_net);
  EXPECT_FALSE(bep_op_randomize_layer(bep_net, 3, program_random()));
  EXPECT_FALSE(bep_op_normalize_layer(bep_net, 3));
  EXPECT_TRUE(bep_file_bytes(bep_net) == before);
  // The same call succeeds on an enabled layer, so the refusals above come from layer 3 being off.
  EXPECT_TRUE(bep_op_normalize_layer(bep_net, 2));
}

TEST(BepOperations, ToggleSaysWhatHappenedAndWhichMessageTellsIt) {
  struct Step {
    int layer;
    LayerToggle outcome;
    const char* message;
  };
  // The order matters, since each step acts on the net the last one left. Layer 1 is refused while
  // higher layers are on; once 3 and then 2 are off, 3 can't come back before 2. That leaves
  // last_layer at 1.
  const Step steps[] = {
      {1, LayerToggle::CannotDisable, "Layer Cannot be Disabled"},
      {3, LayerToggle::Disabled, "Layer Disabled"},
      {3, LayerToggle::Enabled, "Layer Enabled"},
      {3, LayerToggle::Disabled, "Layer Disabled"},
      {2, LayerToggle::Disabled, "Layer Disabled"},
      {3, LayerToggle::CannotEnable, "Layer Cannot be Enabled"},
      {0, LayerToggle::FirstLayer, "First Layer Cannot be Disabled"},
  };
  Scripted s;
  bep_defaults();
  for (const Step& st : steps) {
    SCOPED_TRACE(st.message);
    EXPECT_EQ(bep_op_toggle_layer(bep_net, st.layer), st.outcome);
    EXPECT_STREQ(layer_toggle_message(st.outcome), st.message);
    EXPECT_EQ(layer_toggled(st.outcome),
              st.outcome == LayerToggle::Enabled || st.outcome == LayerToggle::Disabled);
  }
  EXPECT_EQ(bep_net.last_layer, 1);
  EXPECT_EQ(Win_Avail, 0);
}

// Standard: RNhB's rebuild, as brevilon-train makes a new net.
TEST(BepOperations, TheStandardNetIsTheDefaultsRandomizedNormalizedAndNamed) {
  Scripted s;
  seed_random(3);
  bep_op_standard_net(bep_net, program_random());
  std::string by_op = bep_file_bytes(bep_net);
  // The same seed again, with the first net already kept as bytes, lets the separate steps repeat
  // its random draws.
  seed_random(3);
  bep_defaults();
  bep_op_randomize_all(bep_net, program_random());
  bep_op_normalize_all(bep_net);
  bep_op_standard_ids(bep_net);
  EXPECT_TRUE(by_op == bep_file_bytes(bep_net));
  // Index 21 is the last row: the 22nd letter is V, and the numbers start at 1.
  EXPECT_STREQ(bep_net.pes[21][3].id.data(), "V");
  EXPECT_STREQ(bep_net.inputs[21].id.data(), "22");
  EXPECT_EQ(Win_Avail, 0);
}
