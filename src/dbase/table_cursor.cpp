/*
 * Counts, steps through and reads a table's records, numbered from 1.
 */
#include "dbase/table_cursor.h"

#include "core/app_state.h"
#include "dbase/dbf_reader.h"

int32_t table_record_count(const DbfTable& table) {
  uint32_t records = table.hdr.records;
  return records > static_cast<uint32_t>(kMaxDbRecord) ? kMaxDbRecord : static_cast<int32_t>(records);
}

int32_t table_step(int32_t record, int32_t count, int forward) {
  // Widened so that stepping past INT32_MAX cannot overflow. With 5 records, 5 steps forward to 1
  // and 1 steps back to 5.
  int64_t next = static_cast<int64_t>(record) + (forward ? 1 : -1);
  if (next < 1)
    next = count;
  else if (next > count)
    next = 1;
  return static_cast<int32_t>(next);
}

int32_t table_step(TableCursor at, int forward) {
  at.record = table_step(at.record, table_record_count(at.table), forward);
  return at.record;
}

bool table_read_record(TableCursor at) {
  // Tested before the cast, which would turn -1 into a huge record number.
  if (at.record < 1) return false;
  return dbf_read_record(at.table, static_cast<uint32_t>(at.record)) == kDbfOk;
}
