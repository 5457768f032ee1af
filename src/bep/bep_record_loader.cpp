/*
 * Loads a table record into the net by tying each unmasked row's field to the address of its value
 * and letting a RecordFeed fill them. Those addresses point into the net, so it must stay in place
 * while the feed is used.
 */
#include "bep/bep_record_loader.h"

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"

namespace {
static_assert(2 * kBepRows <= RecordFeed::kMaxRows, "the feed takes every In and Out row");

// The feed of the unmasked In and Out rows; a row whose field cannot feed
// it is masked.
void resolve_rows(BepNet& n, const DbfTable& table, RecordFeed& feed) {
  // Drops the ties of an earlier resolve, which would otherwise pile up.
  feed.clear();
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][1] == 0 &&
        !feed.add(table, field_number(field_text(n.cell_text[i][1])), &n.inputs[i].val))
      n.cell_mask[i][1] = 1;
  for (int i = 0; i < kBepRows; ++i)
    if (n.cell_mask[i][11] == 0 &&
        !feed.add(table, field_number(field_text(n.cell_text[i][11])), &n.targets[i].val))
      n.cell_mask[i][11] = 1;
}
}  // namespace

void bep_load_record(BepNet& net, const DbfTable& table) {
  RecordFeed feed;
  resolve_rows(net, table, feed);
  feed.load(table);
}

// The feed outlives the call; the callback lets it have the rows resolved again.
void BepRunLoads::load(BepNet& net, const DbfTable& table) {
  feed_.load(table, [&](RecordFeed& feed) { resolve_rows(net, table, feed); });
}

bool BepRunLoads::load(BepNet& net, TableCursor at) {
  return feed_.load(at, [&](RecordFeed& feed) { resolve_rows(net, at.table, feed); });
}

void bep_load_record() {
  // Set before the read, so the refresh is asked for even when the read fails.
  bep_run.io_refresh = 1;
  if (!db_read_current_record()) return;
  bep_load_record(bep_net, *app.db_table);
}
