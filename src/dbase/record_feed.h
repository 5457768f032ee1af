// The rows a table's fields feed, resolved once for a run of records: each
// field that feeds a row is converted once per record, straight from the
// record buffer, and its value stored into every row it feeds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dbase/table_cursor.h"

struct DbfTable;

class RecordFeed {
 public:
  // Enough for the rows of either net (inputs and targets).
  static constexpr int kMaxRows = 64;

  // Forgets every row.
  void clear();
  // One more row, fed by field n of table into *dest. False (and no row)
  // when field n cannot feed a row: no such field, or one neither numeric
  // nor logical. Callers add at most kMaxRows rows (more are not fed).
  bool add(const DbfTable& table, int n, float* dest);
  // The record in table's buffer into every row added, with the values
  // field_value gives for the fields' bytes.
  void load(const DbfTable& table) const;

  // The same in two halves: the values of the record's fields that feed
  // rows (values() of them, in the feed's order), then those values into
  // the rows.
  int values() const { return sources_count_; }
  void convert(const DbfTable& table, float* values) const;
  void store(const float* values) const;

 private:
  struct Source {
    uint16_t at = 0;     // first byte in the record
    uint8_t length = 0;  // bytes
  };
  struct Row {
    float* dest = nullptr;
    uint8_t source = 0;
  };
  std::array<Source, kMaxRows> sources_{};
  std::array<Row, kMaxRows> rows_{};
  // The source of field n, plus one; 0 while no row takes field n.
  std::array<uint8_t, 256> source_of_{};
  int sources_count_ = 0;
  int rows_count_ = 0;
};

// The bytes of memory a run may keep its records in as floats (RunFeed).
constexpr std::size_t kRecordCacheBytes = std::size_t{256} << 20;

// The feed of a run of records: its rows are resolved at its first load and
// kept for the others. Loading through a cursor, it also keeps the values of
// every record it has converted as floats, while the table's records fit in
// cache_bytes, so that a later pass takes them from memory instead of
// reading and converting them again; a larger table is read as before at
// every pass. The table is not expected to change while the run lasts (it is
// open for reading only): a record kept is given as it was first read.
class RunFeed {
 public:
  explicit RunFeed(std::size_t cache_bytes = kRecordCacheBytes) : cache_bytes_(cache_bytes) {}
  RunFeed(const RunFeed&) = delete;
  RunFeed& operator=(const RunFeed&) = delete;

  // The record in table's buffer into the rows; resolve(feed) fills the
  // rows first at the first load.
  template <class Resolve>
  void load(const DbfTable& table, Resolve resolve) {
    if (!resolved_) {
      resolve(feed_);
      resolved_ = true;
    }
    feed_.load(table);
  }

  // The cursor's record into the rows: from memory when the run keeps it,
  // else read into the table's buffer and converted (and kept, while the
  // table fits). False, with nothing loaded, when there is no record to
  // load (as table_read_record).
  template <class Resolve>
  bool load(TableCursor at, Resolve resolve) {
    if (const float* kept = kept_values(at.record)) {
      feed_.store(kept);
      return true;
    }
    if (!table_read_record(at)) return false;
    if (!resolved_) {
      resolve(feed_);
      resolved_ = true;
    }
    convert_and_keep(at);
    return true;
  }

  // Whether the last load came from memory, so that the table's buffer does
  // not hold the cursor's record.
  bool from_memory() const { return from_memory_; }
  // Whether the rows have been resolved (by a load before): later loads
  // mask no row.
  bool resolved() const { return resolved_; }
  // Records the run keeps now.
  int32_t records_kept() const { return kept_count_; }

 private:
  const float* kept_values(int32_t record);
  void convert_and_keep(TableCursor at);

  RecordFeed feed_;
  bool resolved_ = false;
  std::size_t cache_bytes_;
  // The values of record r at (r - 1) * feed_.values(), once kept[r - 1];
  // no memory at all for a table that does not fit.
  bool sized_ = false;
  int32_t capacity_ = 0;  // records that have room
  std::unique_ptr<float[]> values_;
  std::unique_ptr<uint8_t[]> kept_;
  int32_t kept_count_ = 0;
  bool from_memory_ = false;
};
