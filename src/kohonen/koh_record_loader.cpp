#include "kohonen/koh_record_loader.h"

#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/record_feed.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"

namespace {
static_assert(kKohLines <= RecordFeed::kMaxRows, "the feed takes every input line");

struct Loads {
  RecordFeed feed;
  bool in_run = false;
  bool resolved = false;  // the feed holds the run's rows
};

Loads loads;

// The feed of the unmasked inputs; a row whose field cannot feed it is masked.
void resolve_rows(const DbfTable& table) {
  KohNet& k = koh_net;
  loads.feed.clear();
  for (int i = 0; i < kKohLines; ++i)
    if (k.masked[i] == 0 && !loads.feed.add(table, field_number(field_text(k.inputs[i].id)), &k.inputs[i].val))
      k.masked[i] = 1;
}
}  // namespace

void koh_load_record() {
  if (!db_read_current_record()) return;
  const DbfTable& table = *app.db_table;
  if (!loads.resolved) {
    resolve_rows(table);
    loads.resolved = loads.in_run;
  }
  loads.feed.load(table);
}

void koh_begin_run_loads() {
  loads.in_run = true;
  loads.resolved = false;
}

void koh_end_run_loads() {
  loads.in_run = false;
  loads.resolved = false;
}
