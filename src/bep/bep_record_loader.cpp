#include "bep/bep_record_loader.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "bep/bep_net.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"

namespace {
// The field number an ID text names, kept with the text it was read from:
// a batch loads every record through the same IDs.
struct IdField {
  CellText text{};
  int n = 0;
};

std::array<IdField, 2 * kBepRows> id_fields;

bool same_text(const CellText& a, const CellText& b) {
  uint64_t head_a, head_b;
  std::memcpy(&head_a, a.data(), sizeof head_a);
  std::memcpy(&head_b, b.data(), sizeof head_b);
  return head_a == head_b && a[8] == b[8];
}

int field_of(IdField& f, const CellText& text) {
  if (!same_text(f.text, text) || f.n == 0) {
    f.text = text;
    f.n = field_number(field_text(text));
  }
  return f.n;
}
}  // namespace

void bep_load_record() {
  // Also without a record to read: the title's record number has moved.
  bep_run.io_refresh = 1;
  if (!db_read_current_record()) return;
  const DbfTable& table = *app.db_table;
  BepNet& n = bep_net;
  RecordRows rows(table);
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][1] == 0) rows.load_field(field_of(id_fields[i], n.cell_text[i][1]), n.cell_mask[i][1], n.inputs[i].val);
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][11] == 0)
      rows.load_field(field_of(id_fields[kBepRows + i], n.cell_text[i][11]), n.cell_mask[i][11], n.targets[i].val);
}
