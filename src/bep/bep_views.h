// The BEP workspace's views of how the net learns, each on a key of its own
// and closed by any key: the error history of its runs, a test over the
// table, undo, the key guide, and the switch of the run figures.
#pragma once

// Alt-L: the error of each pass since the net was loaded.
void bep_history_view();
// Alt-A: every record of the table presented once without learning; the
// squared errors, the accuracy and the confusion matrix.
void bep_test_view();
// Alt-U: the net as it was before the last run or command that changed
// many weights. True when it was put back (the workspace redraws).
bool bep_undo_view();
// Alt-G: the figures of the runs on or off.
void bep_figures_view();
// Alt-K: the keys of the workspace.
void bep_keys_view();
