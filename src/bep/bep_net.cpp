/*
 * Resets a net to its starting values and numbers its input and target cells. The numbering comes
 * last because clearing the cells wipes their IDs.
 */
#include "bep/bep_net.h"

#include <cstdio>

void bep_number_io_ids(BepNet& net) {
  char text[8];
  for (int r = 0; r < kBepRows; ++r) {
    std::snprintf(text, sizeof text, "%d", r + 1);
    set_text(net.inputs[r].id, text);
    set_text(net.targets[r].id, text);
  }
}

void bep_net_defaults(BepNet& n) {
  n.sig_gain = 1.0f;
  n.eta = 0.5f;
  n.batch_cycle = 1;
  n.batch_dbase = 1;
  n.rnd_ratio = 1.0f;
  n.step_layer = -1;
  n.step_dir = 1;
  n.step_turned = 0;
  n.step_at_last = 0;
  // The highest layer index, in step with layer_off being all zero: every layer starts enabled.
  n.last_layer = 3;
  n.sel_row.fill(0);
  n.layer_off.fill(0);
  for (auto& cell : n.inputs) cell = IoCell{};
  for (auto& row : n.pes)
    for (auto& pe : row) {
      pe.id = IdText{};
      pe.w.fill(0.0f);  // out and err keep the old net's values
    }
  for (auto& cell : n.targets) cell = IoCell{};
  for (auto& row : n.cell_text) row.fill(CellText{});
  for (auto& row : n.cell_mask) row.fill(0);
  bep_number_io_ids(n);
}
