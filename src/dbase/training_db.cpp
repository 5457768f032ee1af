#include "dbase/training_db.h"

#include <new>

#include "core/app_state.h"
#include "dbase/db_record_count.h"
#include "dbase/dbf_reader.h"
#include "dbase/table_cursor.h"
#include "tui/screen.h"
#include "tui/utilities.h"

namespace {
DbfTable* new_table() { return new (std::nothrow) DbfTable{}; }
}  // namespace

std::string table_path_for(const std::string& path) {
  // As on DOS, any dot counts, also one in a directory's name.
  if (has_extension(path.c_str())) return path;
  // Names keep their case on this system: where NAME.DBF is not there,
  // NAME.dbf is the table a DOS user meant.
  for (const char* ext : {".DBF", ".dbf"})
    if (file_exists((path + ext).c_str())) return path + ext;
  // With neither file present, this is the name the open then fails on.
  return path + ".DBF";
}

// db_release frees the table with delete, so a replacement must allocate it with new.
DbfTable* (*New_Dbf_Table_Hook)() = new_table;
void (*Load_Record_Hook)() = nullptr;

bool db_read_current_record() {
  if (app.db_open == 0 || app.db_table == nullptr) return false;
  return table_read_record({*app.db_table, app.db_record});
}

void db_release() {
  if (app.db_open != 1) return;
  dbf_close(*app.db_table);
  delete app.db_table;
  app.db_table = nullptr;
  app.db_open = 0;
}

int do_load_in(const char* path) {
  db_release();
  DbfTable* table = New_Dbf_Table_Hook();
  if (table == nullptr) fatal_error("\nNULL malloc() in BV_DB, do_load_in()", true);
  table->path = table_path_for(path);
  if (dbf_open(*table) != kDbfOk) {
    delete table;
    app.db_open = 0;
    return 0;
  }
  app.db_table = table;
  app.db_open = 1;
  app.db_record = 1;
  // Called last, when the table and record number it may read are in place.
  if (Load_Record_Hook != nullptr) Load_Record_Hook();
  return 1;
}

int32_t db_step(int forward) {
  app.db_record = table_step(app.db_record, db_record_count(), forward);
  return app.db_record;
}

std::optional<TableCursor> db_cursor() {
  if (app.db_open != 1 || app.db_table == nullptr) return std::nullopt;
  return TableCursor{*app.db_table, app.db_record};
}
