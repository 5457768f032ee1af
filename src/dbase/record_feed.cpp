/*
 * Resolves rows to record bytes once, then converts each distinct field a single time per load and
 * copies its value to its rows. The rows are added first, and load must get a table with the same
 * layout, because the offsets are kept from add.
 */
#include "dbase/record_feed.h"

#include <string_view>

#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/plain_decimal.h"

void RecordFeed::clear() {
  source_of_.fill(0);
  sources_count_ = rows_count_ = 0;
}

bool RecordFeed::add(const DbfTable& table, int n, float* dest) {
  if (table.state != 1 || n < 1 || n > table.nfields) return false;
  const DbfField& f = table.fields[n - 1];
  if (f.type != 'N' && f.type != 'L') return false;
  if (rows_count_ == kMaxRows) return true;
  // When field 3 feeds two rows, the first add stores 1 here and the second finds it, so both rows
  // use source 0.
  auto& source = source_of_[static_cast<size_t>(n)];
  if (source == 0) {
    sources_[static_cast<size_t>(sources_count_)] = Source{f.data, f.length};
    source = static_cast<uint8_t>(++sources_count_);
  }
  rows_[static_cast<size_t>(rows_count_++)] = Row{dest, static_cast<uint8_t>(source - 1)};
  return true;
}

void RecordFeed::load(const DbfTable& table) const {
  const char* record = reinterpret_cast<const char*>(table.record);
  std::array<float, kMaxRows> values;
  for (int k = 0; k < sources_count_; ++k) {
    const Source& s = sources_[static_cast<size_t>(k)];
    const char* p = record + s.at;
    float& v = values[static_cast<size_t>(k)];
    if (!plain_decimal(p, p + s.length, v)) v = field_value(std::string_view(p, s.length));
  }
  for (int k = 0; k < rows_count_; ++k) {
    const Row& r = rows_[static_cast<size_t>(k)];
    *r.dest = values[r.source];
  }
}
