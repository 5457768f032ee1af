// What the BEP workspace does to the net around its keys, without drawing:
// the re-commits when it opens and at the top of each turn of its loop.
// The workspace's words (ws) say what the last commands asked for.
#pragma once

#include <cstdint>

#include "bep/bep_net.h"
#include "bep/bep_session.h"

// Opening the workspace: without a pending rebuild, every ID column is
// re-committed from the cell texts (the texts decide the IDs).
void bep_workspace_opening(BepNet& net, const BepRunState& ws);
// The top of a turn of the key loop, after the command last_key: a pending
// rebuild rebuilds every text and, unless the command was Trace or Cycle,
// re-commits every ID column; a loaded record re-commits the In and Out ID
// columns. Returns true when the cells were rebuilt (the screen redraws).
bool bep_workspace_refresh(BepNet& net, BepRunState& ws, uint16_t last_key);
// The cursor leaves its cell with key and nothing typed in it: what the
// cell editor does to the net before a key of the loop acts (bep_leave_cell).
void bep_leave_cursor_cell(BepNet& net, const BepRunState& ws, uint16_t key);
