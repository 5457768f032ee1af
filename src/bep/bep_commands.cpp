#include "bep/bep_commands.h"

#include "bep/bep_net_history.h"
#include "bep/bep_operations.h"
#include "bep/bep_session.h"
#include "core/random_unit.h"
#include "tui/notices.h"

namespace {
// The confirmation of a single command, unless a composite one runs it.
void tell(const char* msg) {
  if (bep_run.msg_on) message_box(msg, 0);
}

// The layer index a layer command acts on, or -1 when the layer bar points
// at In or Out.
int menu_layer_index() {
  int layer = bep_run.menu_layer - 1;
  return layer >= 0 && layer < kBepLayers ? layer : -1;
}

// The values or IDs changed: the workspace rebuilds its cells.
void changed() { bep_run.need_rebuild = 1; }

// Randomize or Normalize every PE of the chosen layer.
template <class Op>
void per_pe_layer_command(Op op, const char* done, const char* refused) {
  int layer = menu_layer_index();
  if (layer < 0) return;
  if (bep_net.layer_off[layer]) {
    if (!bep_run.quiet_run) message_box(refused, 0);
    return;
  }
  bep_keep_for_undo();
  if (bep_run.msg_on) busy_notice();
  if (op(layer)) changed();
  if (bep_run.msg_on) {
    close_notice();
    message_box(done, 0);
  }
}

// A command over every layer: its parts stay silent, the whole shows one
// busy notice and, when it has one, one message. The layer bar then points
// at Out.
template <class Op>
void every_layer_command(Op op, const char* done) {
  bep_keep_for_undo();
  bep_run.msg_on = 0;
  if (!bep_run.quiet_run) busy_notice();
  op();
  changed();
  bep_run.menu_layer = kBepLayers + 1;
  if (!bep_run.quiet_run) {
    close_notice();
    if (done != nullptr) message_box(done, 0);
  }
  bep_run.msg_on = 1;
}
}  // namespace

uint16_t bep_randomize_inputs() {
  bep_keep_for_undo();
  bep_op_randomize_inputs(bep_net, program_random());
  changed();
  tell("Input Randomized");
  return 0;
}

uint16_t bep_randomize_targets() {
  bep_keep_for_undo();
  bep_op_randomize_targets(bep_net, program_random());
  changed();
  tell("Output Randomized");
  return 0;
}

uint16_t bep_normalize_inputs() {
  bep_keep_for_undo();
  bep_op_normalize_inputs(bep_net);
  changed();
  tell("Input Normalized");
  return 0;
}

uint16_t bep_normalize_targets() {
  bep_keep_for_undo();
  bep_op_normalize_targets(bep_net);
  changed();
  tell("Output Normalized");
  return 0;
}

uint16_t bep_randomize_layer() {
  per_pe_layer_command([](int layer) { return bep_op_randomize_layer(bep_net, layer, program_random()); },
                       "Layer Randomized", "Layer Cannot be Randomized");
  return 0;
}

uint16_t bep_normalize_layer() {
  per_pe_layer_command([](int layer) { return bep_op_normalize_layer(bep_net, layer); }, "Layer Normalized",
                       "Layer Cannot be Normalized");
  return 0;
}

uint16_t bep_layer_ids() {
  int layer = menu_layer_index();
  if (layer < 0) return 0;
  const bool letters = bep_run.layer_pick == 2;
  bep_keep_for_undo();
  bep_op_layer_ids(bep_net, layer, letters);
  changed();
  tell(letters ? "Alphabet PE's" : "Numerical PE's");
  return 0;
}

uint16_t bep_layer_alpha_ids() {
  bep_run.layer_pick = 2;
  return bep_layer_ids();
}

uint16_t bep_layer_number_ids() {
  bep_run.layer_pick = 3;
  return bep_layer_ids();
}

uint16_t bep_toggle_layer() {
  int layer = menu_layer_index();
  if (layer < 0) return 0;
  const BepNet before = bep_net;
  const LayerToggle outcome = bep_op_toggle_layer(bep_net, layer);
  if (layer_toggled(outcome)) {
    bep_keep_for_undo(before);
    changed();
  }
  message_box(layer_toggle_message(outcome), 0);
  return 0;
}

uint16_t bep_randomize_all() {
  every_layer_command([] { bep_op_randomize_all(bep_net, program_random()); },
                      "Input, Layers, and Output Randomized.");
  return 0;
}

uint16_t bep_normalize_all() {
  every_layer_command([] { bep_op_normalize_all(bep_net); }, "Input, Layers, and Output Normalized.");
  return 0;
}

uint16_t bep_ids_alpha() {
  bep_run.layer_pick = 2;
  every_layer_command([] { bep_op_alphabet_ids(bep_net); }, "Layers Alphabetized.");
  return 0;
}

uint16_t bep_ids_numbers() {
  bep_run.layer_pick = 3;
  every_layer_command([] { bep_op_number_ids(bep_net); }, nullptr);
  return 0;
}

void bep_ids_standard() {
  bep_run.layer_pick = 2;
  bep_op_standard_ids(bep_net);
  changed();
  bep_run.menu_layer = kBepLayers + 1;
  bep_run.msg_on = 1;
}
