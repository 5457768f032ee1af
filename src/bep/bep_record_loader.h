// The current record of the open table into the BEP inputs and targets.
#pragma once

void bep_load_record();

// A batch loads every record of its run through the same rows: between
// these two the rows are resolved at the first load only. The run's cells
// change by nothing but record loads (see bep_begin_run_recommits), and a
// load only masks rows while it resolves them.
void bep_begin_run_loads();
void bep_end_run_loads();
