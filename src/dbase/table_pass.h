// One pass over every record of a table in file order, read ahead in
// blocks: what a test of a net over its table presents.
#pragma once

#include <cstdint>

#include "dbase/dbf_reader.h"

// Calls fn(r) with record r in the table's buffer, for r = 1, 2, ...; stops
// at the first record that cannot be read. Read-ahead is off again after.
template <typename Fn>
void each_table_record(DbfTable& table, Fn fn) {
  const DbfReadAhead ahead(table);
  for (uint32_t r = 1; r <= table.hdr.records; ++r) {
    if (dbf_read_record(table, r) != kDbfOk) break;
    fn(r);
  }
}
