/*
 * Clamps the header's unsigned record count before narrowing it, so a huge count cannot turn
 * negative.
 */
#include "dbase/db_record_count.h"

#include "dbase/dbf_reader.h"
#include "core/app_state.h"

int32_t db_record_count() {
  if (app.db_open == 0 || app.db_table == nullptr) return 0;
  uint32_t records = app.db_table->hdr.records;
  return records > static_cast<uint32_t>(kMaxDbRecord) ? kMaxDbRecord : static_cast<int32_t>(records);
}
