// The open training table and its record stepping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dbase/table_cursor.h"

struct DbfTable;

void db_release();
// Opens path as the training table (1), or leaves none open (0).
int do_load_in(const char* path);
// The file do_load_in opens for path: path itself when it holds a dot, else path with ".DBF", or ".dbf" where
// only that exists.
std::string table_path_for(const std::string& path);
// The next (forward) or previous record number, wrapping round the table.
int32_t db_step(int forward);
// The open table and the session's record number, for a run to step
// through; none while no table is open.
std::optional<TableCursor> db_cursor();
// Reads the current record into the table's buffer; false when there is
// none to load (no table, a table without records, or a number outside it):
// the buffer then holds no record, and reading it as fields would load
// garbage.
bool db_read_current_record();

// Called by do_load_in once a table is open, to load its first record into
// the net that takes it.
extern void (*Load_Record_Hook)();

// Makes the record of a newly opened table; nullptr when memory ran out.
extern DbfTable* (*New_Dbf_Table_Hook)();
