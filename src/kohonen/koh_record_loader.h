// The current record of the open table into the Kohonen input vector.
#pragma once

void koh_load_record();

// A batch loads every record of its run through the same rows: between
// these two the rows are resolved at the first load only. Nothing but
// record loads changes the rows' IDs and masks during a run, and a load
// only masks rows while it resolves them.
void koh_begin_run_loads();
void koh_end_run_loads();
