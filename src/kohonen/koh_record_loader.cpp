/*
 * Ties each unmasked input line to the table field its ID names, then fills the inputs through
 * those ties. A single load resolves them afresh, while a run hands the resolving to its feed as a
 * callback.
 */
#include "kohonen/koh_record_loader.h"

#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"
#include "kohonen/koh_session.h"

namespace {
static_assert(kKohLines <= RecordFeed::kMaxRows, "the feed takes every input line");

// The feed of the unmasked inputs; a row whose field cannot feed it is masked.
void resolve_rows(KohNet& k, const DbfTable& table, RecordFeed& feed) {
  feed.clear();
  // The mask set here outlasts the load, so later resolves skip that line.
  for (int i = 0; i < kKohLines; ++i)
    if (k.masked[i] == 0 && !feed.add(table, field_number(field_text(k.inputs[i].id)), &k.inputs[i].val))
      k.masked[i] = 1;
}
}  // namespace

void koh_load_record(KohNet& net, const DbfTable& table) {
  RecordFeed feed;
  resolve_rows(net, table, feed);
  feed.load(table);
}

// The feed is given addresses inside net, so a run's loads must all use the same map.
void KohRunLoads::load(KohNet& net, const DbfTable& table) {
  feed_.load(table, [&](RecordFeed& feed) { resolve_rows(net, table, feed); });
}

bool KohRunLoads::load(KohNet& net, TableCursor at) {
  return feed_.load(at, [&](RecordFeed& feed) { resolve_rows(net, at.table, feed); });
}

void koh_load_record() {
  if (!db_read_current_record()) return;
  koh_load_record(koh_net, *app.db_table);
}
