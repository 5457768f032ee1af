// A table and the number of the record it stands at, as a run steps
// through it: the session's open table, or one a program opened for itself.
#pragma once

#include <cstdint>

struct DbfTable;

struct TableCursor {
  DbfTable& table;
  int32_t& record;  // 1-based; 0 before the first
};

// How many records of table the record number can reach: at most
// kMaxDbRecord, the largest record number.
int32_t table_record_count(const DbfTable& table);
// The record number after (forward) or before record among count records,
// wrapping round.
int32_t table_step(int32_t record, int32_t count, int forward);
// The cursor on to the next (forward) or previous record; its new number.
int32_t table_step(TableCursor at, int forward);
// Reads the cursor's record into the table's buffer; false when there is
// none to load (a table without records, or a number outside it): the
// buffer then holds no record, and reading it as fields would load garbage.
bool table_read_record(TableCursor at);
