/*
 * Serves the run state's pending flags: opening only reads need_rebuild, while a refresh clears
 * each flag it acts on, so one request is served once.
 */
#include "bep/bep_workspace_data.h"

#include "bep/bep_cells.h"
#include "platform/pc_keys.h"

void bep_workspace_opening(BepNet& net, const BepRunState& ws) {
  if (ws.need_rebuild == 0) bep_recommit_ids(net);
}

bool bep_workspace_refresh(BepNet& net, BepRunState& ws, uint16_t last_key) {
  bool rebuilt = false;
  if (ws.need_rebuild != 0) {
    ws.need_rebuild = 0;
    bep_rebuild_text(net);
    if (last_key != key::F7 && last_key != key::F8) bep_recommit_ids(net);
    rebuilt = true;
  }
  // Runs after the rebuild, so the IDs are taken from the new texts.
  if (ws.io_refresh != 0) {
    ws.io_refresh = 0;
    bep_recommit_io_ids(net);
  }
  return rebuilt;
}

void bep_leave_cursor_cell(BepNet& net, const BepRunState& ws, uint16_t key) {
  bep_leave_cell(net, ws.cur_row, ws.cur_col, key);
}
