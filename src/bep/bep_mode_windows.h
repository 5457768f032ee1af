// The two framed windows of the BEP runs, over the workspace's layer columns.
#pragma once

// The "[ PE Out ]" window: the outputs of layer k over the columns of layer
// k + s. kind 0: open, fill, wait for a key, close; 1: open; 2: fill;
// 3: wait and close. The waited-for key stays pending.
void bep_show_pe_out(int kind, int k, int s);
// The "[ Change ]" window: the weights of layer k's selected PE after their
// update, until a key is pending.
void bep_show_change(int k);
// The shift of the output window in Respond, Cycle and Batch.
int bep_out_shift();
