// The open training table: record stepping, field assignment, loaders.
#pragma once

#include <cstdint>

struct DbfTable;

void db_release();
int do_load_in(const char* path);
void bep_load_record();
void koh_load_record();
int16_t db_step(int forward);
// The "[ DB FLD ]" windows: the field that feeds each row, until a key is
// pressed (the key is left for the screen below).
void show_bep_in_fields();
void show_bep_out_fields();
void show_koh_fields();

// Makes the record of a newly opened table; nullptr when memory ran out.
extern DbfTable* (*New_Dbf_Table)();
