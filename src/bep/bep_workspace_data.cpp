/*
 * Turns the pending flags of bep_run into work on the net and clears each as it is served, so a
 * caller that needs io_refresh must read it before bep_workspace_refresh.
 */
#include "bep/bep_workspace_data.h"

#include "bep/bep_cells.h"
#include "bep/bep_net.h"
#include "platform/pc_keys.h"

void bep_workspace_opening() {
  if (bep_run.need_rebuild == 0) bep_recommit_ids();
}

bool bep_workspace_refresh(uint16_t last_key) {
  bool rebuilt = false;
  if (bep_run.need_rebuild != 0) {
    bep_run.need_rebuild = 0;
    bep_rebuild_text();
    // After the rebuild, since the IDs are read back from the texts.
    if (last_key != key::F7 && last_key != key::F8) bep_recommit_ids();
    rebuilt = true;
  }
  if (bep_run.io_refresh != 0) {
    bep_run.io_refresh = 0;
    bep_recommit_io_ids();
  }
  return rebuilt;
}

void bep_leave_cursor_cell(uint16_t key) { bep_leave_cell(bep_run.cur_row, bep_run.cur_col, key); }
