// The Kohonen workspace's views of how the map learns, each on a key of its
// own and closed by any key: the error history of its runs, a test over the
// table, the hit map and the U-matrix on the grid, undo, the key guides and
// the switch of the run figures.
#pragma once

// Alt-L: the mean distance to the winner of each pass since the map was loaded.
void koh_history_view();
// Alt-A: every record presented once without learning: the quantisation
// error and the hits.
void koh_test_view();
// Alt-W: each PE's cell of the grid shows its hits over the table, or the
// first letter of the label of the records it wins (a text field, chosen
// once per table).
void koh_hits_view();
// Alt-M: each PE's cell shows how far its weights lie from its neighbours'.
void koh_u_matrix_view();
// Alt-U: the map as it was before the last run or command that changed many
// weights; the columns and the grid show it. True when it was put back.
bool koh_undo_view();
// Alt-G: the run figures, and the header's word on the winner, on or off.
void koh_figures_view();
// Alt-K in the grid and in the column editor.
void koh_grid_keys_view();
void koh_column_keys_view();
// A new session: the label field is asked for again.
void koh_views_reset();
