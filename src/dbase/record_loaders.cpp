// The record loaders of both nets: the current record into the rows that
// the assignment rule gives a field.
#include "bep/bep_net.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"
#include "shell/app_state.h"

namespace {
// Reads the current record; false when there is none to load (a table
// without records, or a number outside it): the buffer then holds no
// record, and reading it as fields would load garbage.
bool read_current_record() {
  if (app.db_open == 0 || app.db_table == nullptr || app.db_record < 1) return false;
  return dbf_read_record(*app.db_table, static_cast<uint32_t>(app.db_record)) == kDbfOk;
}
}  // namespace

void bep_load_record() {
  if (!read_current_record()) return;
  const DbfTable& table = *app.db_table;
  BepNet& n = bep_net;
  for (int i = 0; i < kBepRows; ++i)
    load_row(table, field_text(n.cell_text[i][1]), n.cell_mask[i][1], n.inputs[i].val);
  for (int i = 0; i < kBepRows; ++i)
    load_row(table, field_text(n.cell_text[i][11]), n.cell_mask[i][11], n.targets[i].val);
  bep_run.io_refresh = 1;
}

void koh_load_record() {
  if (!read_current_record()) return;
  const DbfTable& table = *app.db_table;
  KohNet& k = koh_net;
  for (int i = 0; i < kKohLines; ++i)
    load_row(table, field_text(k.inputs[i].id), k.masked[i], k.inputs[i].val);
}
