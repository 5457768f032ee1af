// The two framed windows of the BEP runs, over the workspace's layer columns.
#pragma once

#include <array>

#include "bep/bep_session.h"

// The "[ PE Out ]" window: the outputs of layer k over the columns of layer
// k + s. kind 0: open, fill, wait for a key, close; 1: open; 2: fill;
// 3: wait and close. The waited-for key stays pending.
void bep_show_pe_out(int kind, int k, int s);
// What the "[ PE Out ]" window shows of layer k: its outputs and their masks.
struct BepPeOuts {
  std::array<float, kBepRows> out{};
  std::array<bool, kBepRows> masked{};
};
void bep_pe_outs(int k, BepPeOuts& outs);
// Fills the open window (kind 2) with outs.
void bep_fill_pe_out(int k, int s, const BepPeOuts& outs);
// The "[ Change ]" window: the weights of layer k's selected PE after their
// update, until a key is pending.
void bep_show_change(int k);
// The shift of the output window in Respond, Cycle and Batch.
int bep_out_shift();
