#include "bep/bep_record_loader.h"

#include "bep/bep_net.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"

void bep_load_record() {
  // Also without a record to read: the title's record number has moved.
  bep_run.io_refresh = 1;
  if (!db_read_current_record()) return;
  const DbfTable& table = *app.db_table;
  BepNet& n = bep_net;
  for (int i = 0; i < kBepRows; ++i)
    load_row(table, field_text(n.cell_text[i][1]), n.cell_mask[i][1], n.inputs[i].val);
  for (int i = 0; i < kBepRows; ++i)
    load_row(table, field_text(n.cell_text[i][11]), n.cell_mask[i][11], n.targets[i].val);
}
