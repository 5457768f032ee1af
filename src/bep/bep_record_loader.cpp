#include "bep/bep_record_loader.h"

#include <cstdint>
#include <cstring>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"

namespace {
using IdField = BepRunLoads::IdField;
using IdFields = std::array<IdField, 2 * kBepRows>;

static_assert(2 * kBepRows <= RecordFeed::kMaxRows, "the feed takes every In and Out row");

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
void resolve_rows(BepNet& n, IdFields& ids, const DbfTable& table, RecordFeed& feed) {
  feed.clear();
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][1] == 0 && !feed.add(table, field_of(ids[i], n.cell_text[i][1]), &n.inputs[i].val))
      n.cell_mask[i][1] = 1;
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][11] == 0 &&
        !feed.add(table, field_of(ids[kBepRows + i], n.cell_text[i][11]), &n.targets[i].val))
      n.cell_mask[i][11] = 1;
}
}  // namespace

void bep_load_record(BepNet& net, const DbfTable& table) {
  IdFields ids{};
  RecordFeed feed;
  resolve_rows(net, ids, table, feed);
  feed.load(table);
}

void BepRunLoads::load(BepNet& net, const DbfTable& table) {
  feed_.load(table, [&](RecordFeed& feed) { resolve_rows(net, ids_, table, feed); });
}

bool BepRunLoads::load(BepNet& net, TableCursor at) {
  return feed_.load(at, [&](RecordFeed& feed) { resolve_rows(net, ids_, at.table, feed); });
}

void bep_load_record() {
  bep_run.io_refresh = 1;
  if (!db_read_current_record()) return;
  bep_load_record(bep_net, *app.db_table);
}
