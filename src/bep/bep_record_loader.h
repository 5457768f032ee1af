// A record of a table into the BEP inputs and targets.
#pragma once

#include <cstddef>

#include "bep/bep_net.h"
#include "dbase/record_feed.h"

struct DbfTable;

// The record in table's buffer into the net's inputs and targets, through
// the fields their In and Out ID cells name; a row whose field cannot feed
// it is masked.
void bep_load_record(BepNet& net, const DbfTable& table);

// The loads of a batch, which loads every record of its run through the
// same rows: they are resolved at the first load only. The run's cells
// change by nothing but record loads, and a load only masks rows while it
// resolves them.
class BepRunLoads {
 public:
  explicit BepRunLoads(std::size_t cache_bytes = kRecordCacheBytes) : feed_(cache_bytes) {}
  void load(BepNet& net, const DbfTable& table);
  // The cursor's record, from the run's memory when it keeps it (RunFeed);
  // false when there is none to load.
  bool load(BepNet& net, TableCursor at);
  bool from_memory() const { return feed_.from_memory(); }
  // Whether the rows have been resolved: later loads mask no row.
  bool resolved() const { return feed_.resolved(); }

 private:
  RunFeed feed_;
};

// The session's current record of the open table into bep_net; the title's
// record number has moved even when there is no record to read, so the
// workspace refreshes its In and Out columns either way.
void bep_load_record();
