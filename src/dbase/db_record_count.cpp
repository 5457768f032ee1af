/*
 * Checks the open flag and the table pointer before asking the table for its count.
 */
#include "dbase/db_record_count.h"

#include "core/app_state.h"
#include "dbase/table_cursor.h"

int32_t db_record_count() {
  if (app.db_open == 0 || app.db_table == nullptr) return 0;
  return table_record_count(*app.db_table);
}
