// A record of a table into the Kohonen input vector.
#pragma once

#include <cstddef>

#include "dbase/record_feed.h"
#include "kohonen/koh_net.h"

struct DbfTable;

// The record in table's buffer into the map's inputs, through the fields
// their IDs name; a line whose field cannot feed it is masked.
void koh_load_record(KohNet& net, const DbfTable& table);

// The loads of a batch, which loads every record of its run through the
// same rows: they are resolved at the first load only. Nothing but record
// loads changes the rows' IDs and masks during a run, and a load only masks
// rows while it resolves them.
class KohRunLoads {
 public:
  explicit KohRunLoads(std::size_t cache_bytes = kRecordCacheBytes) : feed_(cache_bytes) {}
  void load(KohNet& net, const DbfTable& table);
  // The cursor's record, from the run's memory when it keeps it (RunFeed);
  // false when there is none to load.
  bool load(KohNet& net, TableCursor at);
  bool from_memory() const { return feed_.from_memory(); }

 private:
  RunFeed feed_;
};

// The session's current record of the open table into koh_net.
void koh_load_record();
