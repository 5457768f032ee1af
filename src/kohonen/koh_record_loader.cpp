/*
 * Brings the current database record into the inputs of koh_net by way of a RecordFeed.
 * koh_load_record reads the record first, then hands the table to the RunFeed with resolve_rows as
 * the way to match fields to rows.
 */
#include "kohonen/koh_record_loader.h"

#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/record_feed.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"

namespace {
static_assert(kKohLines <= RecordFeed::kMaxRows, "the feed takes every input line");

RunFeed loads;

// The feed of the unmasked inputs; a row whose field cannot feed it is masked.
void resolve_rows(const DbfTable& table, RecordFeed& feed) {
  // Rows already masked are passed over and not unmasked here, so a mask set for an unusable field
  // outlasts this record.
  KohNet& k = koh_net;
  feed.clear();
  for (int i = 0; i < kKohLines; ++i)
    if (k.masked[i] == 0 && !feed.add(table, field_number(field_text(k.inputs[i].id)), &k.inputs[i].val))
      k.masked[i] = 1;
}
}  // namespace

void koh_load_record() {
  // A failed read returns before the feed touches an input or a mask.
  if (!db_read_current_record()) return;
  const DbfTable& table = *app.db_table;
  loads.load(table, [&](RecordFeed& feed) { resolve_rows(table, feed); });
}

void koh_begin_run_loads() { loads.begin_run(); }

void koh_end_run_loads() { loads.end_run(); }
