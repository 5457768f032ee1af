#include "bep/bep_record_loader.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "bep/bep_net.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/record_feed.h"
#include "dbase/training_db.h"

namespace {
// The field number an ID text names, kept with the text it was read from:
// a batch loads every record through the same IDs.
struct IdField {
  CellText text{};
  int n = 0;
};

std::array<IdField, 2 * kBepRows> id_fields;

static_assert(2 * kBepRows <= RecordFeed::kMaxRows, "the feed takes every In and Out row");

RunFeed loads;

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

// The feed of the unmasked In and Out rows; a row whose field cannot feed
// it is masked.
void resolve_rows(const DbfTable& table, RecordFeed& feed) {
  BepNet& n = bep_net;
  feed.clear();
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][1] == 0 && !feed.add(table, field_of(id_fields[i], n.cell_text[i][1]), &n.inputs[i].val))
      n.cell_mask[i][1] = 1;
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][11] == 0 &&
        !feed.add(table, field_of(id_fields[kBepRows + i], n.cell_text[i][11]), &n.targets[i].val))
      n.cell_mask[i][11] = 1;
}
}  // namespace

void bep_load_record() {
  // Also without a record to read: the title's record number has moved.
  bep_run.io_refresh = 1;
  if (!db_read_current_record()) return;
  const DbfTable& table = *app.db_table;
  loads.load(table, [&](RecordFeed& feed) { resolve_rows(table, feed); });
}

void bep_begin_run_loads() { loads.begin_run(); }

void bep_end_run_loads() { loads.end_run(); }
