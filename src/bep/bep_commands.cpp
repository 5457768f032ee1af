#include "bep/bep_commands.h"

#include <cmath>
#include <cstdio>

#include "bep/bep_engine.h"
#include "bep/bep_net.h"
#include "core/random_unit.h"
#include "tui/notices.h"

namespace {
using Cells = std::array<IoCell, kBepRows>;

void tell(const char* msg) {
  if (bep_run.msg_on) message_box(msg, 0);
}

void randomize_cells(Cells& cells, int mask_col) {
  const double ratio = bep_net.rnd_ratio;
  for (int i = 0; i < kBepRows; ++i) {
    if (bep_net.cell_mask[i][mask_col]) continue;
    double q = random_unit();
    cells[i].val = static_cast<float>(q * ratio + cells[i].val * (1.0 - ratio));
  }
  bep_run.need_rebuild = 1;
}

void normalize_cells(Cells& cells, int mask_col) {
  float s = 0.0f;
  for (int i = 0; i < kBepRows; ++i) {
    if (bep_net.cell_mask[i][mask_col]) continue;
    float square = static_cast<float>(static_cast<double>(cells[i].val) * cells[i].val);
    s = static_cast<float>(static_cast<double>(s) + square);
  }
  float len = static_cast<float>(std::sqrt(static_cast<double>(s)));
  if (len > 0.0f)
    for (int i = 0; i < kBepRows; ++i)
      if (!bep_net.cell_mask[i][mask_col])
        cells[i].val = static_cast<float>(static_cast<double>(cells[i].val) / len);
  bep_run.need_rebuild = 1;
}

// The layer index a layer command acts on, or -1 when the layer bar points
// at In or Out.
int menu_layer_index() {
  int layer = bep_run.menu_layer - 1;
  return layer >= 0 && layer < kBepLayers ? layer : -1;
}

// Randomize or Normalize every PE of the chosen layer.
void per_pe_layer_command(void (*per_pe)(int, int), const char* done, const char* refused) {
  int layer = menu_layer_index();
  if (layer < 0) return;
  if (bep_net.layer_off[layer]) {
    if (!bep_run.quiet_run) message_box(refused, 0);
    return;
  }
  if (bep_run.msg_on) busy_notice();
  for (int r = 0; r < kBepRows; ++r) per_pe(r, layer);
  bep_run.need_rebuild = 1;
  if (bep_run.msg_on) {
    close_notice();
    message_box(done, 0);
  }
}

// The All commands: inputs, every layer (disabled ones silently skipped),
// targets, under one busy notice.
void all_command(uint16_t (*inputs)(), uint16_t (*layer)(), uint16_t (*targets)(),
                 const char* done) {
  bep_run.msg_on = 0;
  if (!bep_run.quiet_run) busy_notice();
  inputs();
  int16_t quiet = bep_run.quiet_run;
  bep_run.quiet_run = 1;
  for (bep_run.menu_layer = 1; bep_run.menu_layer <= kBepLayers; ++bep_run.menu_layer) layer();
  bep_run.quiet_run = quiet;
  targets();
  if (!bep_run.quiet_run) {
    close_notice();
    message_box(done, 0);
  }
  bep_run.msg_on = 1;
}

void ids_of_every_layer() {
  for (bep_run.menu_layer = 1; bep_run.menu_layer <= kBepLayers; ++bep_run.menu_layer)
    bep_layer_ids();
}
}  // namespace

uint16_t bep_randomize_inputs() {
  randomize_cells(bep_net.inputs, 0);
  tell("Input Randomized");
  return 0;
}

uint16_t bep_randomize_targets() {
  randomize_cells(bep_net.targets, 10);
  tell("Output Randomized");
  return 0;
}

uint16_t bep_normalize_inputs() {
  normalize_cells(bep_net.inputs, 0);
  tell("Input Normalized");
  return 0;
}

uint16_t bep_normalize_targets() {
  normalize_cells(bep_net.targets, 10);
  tell("Output Normalized");
  return 0;
}

uint16_t bep_randomize_layer() {
  per_pe_layer_command(bep_randomize_pe, "Layer Randomized", "Layer Cannot be Randomized");
  return 0;
}

uint16_t bep_normalize_layer() {
  per_pe_layer_command(bep_normalize_pe, "Layer Normalized", "Layer Cannot be Normalized");
  return 0;
}

uint16_t bep_layer_ids() {
  int layer = menu_layer_index();
  if (layer < 0) return 0;
  const bool letters = bep_run.layer_pick == 2;
  char text[8];
  for (int r = 0; r < kBepRows; ++r) {
    if (letters)
      std::snprintf(text, sizeof text, "%c", 'A' + r);
    else
      std::snprintf(text, sizeof text, "%d", r + 1);
    set_text(bep_net.pes[r][layer].id, text);
  }
  bep_run.need_rebuild = 1;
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
  BepNet& n = bep_net;
  const char* msg;
  if (layer == 0) {
    msg = "First Layer Cannot be Disabled";
  } else if (n.layer_off[layer]) {
    if (!n.layer_off[layer - 1]) {
      n.last_layer = static_cast<int16_t>(layer);
      n.layer_off[layer] = 0;
      bep_run.need_rebuild = 1;
      msg = "Layer Enabled";
    } else {
      msg = "Layer Cannot be Enabled";
    }
  } else if (layer == kBepLayers - 1 || n.layer_off[layer + 1]) {
    n.last_layer = static_cast<int16_t>(layer - 1);
    n.layer_off[layer] = 1;
    bep_run.need_rebuild = 1;
    msg = "Layer Disabled";
  } else {
    msg = "Layer Cannot be Disabled";
  }
  message_box(msg, 0);
  return 0;
}

uint16_t bep_randomize_all() {
  all_command(bep_randomize_inputs, bep_randomize_layer, bep_randomize_targets,
              "Input, Layers, and Output Randomized.");
  return 0;
}

uint16_t bep_normalize_all() {
  all_command(bep_normalize_inputs, bep_normalize_layer, bep_normalize_targets,
              "Input, Layers, and Output Normalized.");
  return 0;
}

uint16_t bep_ids_alpha() {
  bep_run.layer_pick = 2;
  bep_run.msg_on = 0;
  if (!bep_run.quiet_run) busy_notice();
  ids_of_every_layer();
  if (!bep_run.quiet_run) {
    close_notice();
    message_box("Layers Alphabetized.", 0);
  }
  bep_run.msg_on = 1;
  return 0;
}

uint16_t bep_ids_numbers() {
  bep_run.layer_pick = 3;
  bep_run.msg_on = 0;
  if (!bep_run.quiet_run) busy_notice();
  bep_number_io_ids();
  ids_of_every_layer();
  if (!bep_run.quiet_run) close_notice();
  bep_run.msg_on = 1;
  return 0;
}

void bep_ids_standard() {
  bep_run.layer_pick = 2;
  bep_run.msg_on = 0;
  bep_number_io_ids();
  ids_of_every_layer();
  bep_run.msg_on = 1;
}
