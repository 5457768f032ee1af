#include "kohonen/koh_record_loader.h"

#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"

void koh_load_record() {
  if (!db_read_current_record()) return;
  const DbfTable& table = *app.db_table;
  KohNet& k = koh_net;
  RecordRows rows(table);
  for (int i = 0; i < kKohLines; ++i) rows.load_row(field_text(k.inputs[i].id), k.masked[i], k.inputs[i].val);
}
