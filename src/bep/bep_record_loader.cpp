#include "bep/bep_record_loader.h"

#include "bep/bep_net.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"

void bep_load_record() {
  if (!db_read_current_record()) return;
  const DbfTable& table = *app.db_table;
  BepNet& n = bep_net;
  RecordRows rows(table);
  for (int i = 0; i < kBepRows; ++i)
    rows.load_row(field_text(n.cell_text[i][1]), n.cell_mask[i][1], n.inputs[i].val);
  for (int i = 0; i < kBepRows; ++i)
    rows.load_row(field_text(n.cell_text[i][11]), n.cell_mask[i][11], n.targets[i].val);
  bep_run.io_refresh = 1;
}
