// The rows a table's fields feed, resolved once for a run of records: each
// field that feeds a row is converted once per record, straight from the
// record buffer, and its value stored into every row it feeds.
#pragma once

#include <array>
#include <cstdint>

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

// The feed of a run of records: its rows are resolved at its first load
// and kept for the others.
class RunFeed {
 public:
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

 private:
  RecordFeed feed_;
  bool resolved_ = false;
};
