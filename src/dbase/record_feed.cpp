/*
 * Resolves table fields to row addresses once, then moves each record in two stages: convert turns
 * the bytes of each distinct field into a float, and store copies those floats to the rows.
 * RunFeed keeps the floats between the stages, asking kept_values first and using convert_and_keep
 * when that gives null. The rows must be added before the first conversion, since the kept values
 * are laid out by feed_.values().
 */
#include "dbase/record_feed.h"

#include <new>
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
  // Two rows on field 5 share one conversion: the first sets sources_[0] and source_of_[5] = 1,
  // the second only adds a row with source 0.
  auto& source = source_of_[static_cast<size_t>(n)];
  if (source == 0) {
    sources_[static_cast<size_t>(sources_count_)] = Source{f.data, f.length};
    source = static_cast<uint8_t>(++sources_count_);
  }
  rows_[static_cast<size_t>(rows_count_++)] = Row{dest, static_cast<uint8_t>(source - 1)};
  return true;
}

void RecordFeed::convert(const DbfTable& table, float* values) const {
  const char* record = reinterpret_cast<const char*>(table.record);
  for (int k = 0; k < sources_count_; ++k) {
    const Source& s = sources_[static_cast<size_t>(k)];
    const char* p = record + s.at;
    float& v = values[k];
    if (!plain_decimal(p, p + s.length, v)) v = field_value(std::string_view(p, s.length));
  }
}

void RecordFeed::store(const float* values) const {
  for (int k = 0; k < rows_count_; ++k) {
    const Row& r = rows_[static_cast<size_t>(k)];
    *r.dest = values[r.source];
  }
}

void RecordFeed::load(const DbfTable& table) const {
  std::array<float, kMaxRows> values;
  convert(table, values.data());
  store(values.data());
}

const float* RunFeed::kept_values(int32_t record) {
  from_memory_ = false;
  if (kept_ == nullptr || record < 1 || record > capacity_ || kept_[record - 1] == 0) return nullptr;
  from_memory_ = true;
  // With 3 values per record, record 4 starts at float 9.
  return values_.get() + static_cast<std::size_t>(record - 1) * static_cast<std::size_t>(feed_.values());
}

void RunFeed::convert_and_keep(TableCursor at) {
  const int per_record = feed_.values();
  if (!sized_) {
    // Room for every record the cursor reaches, or none at all.
    sized_ = true;
    const auto records = static_cast<std::size_t>(table_record_count(at.table));
    // Each record costs its floats and one kept_ byte: with 4-byte floats, 1000 records of 3
    // values need 1000 * 13 = 13000 bytes.
    const std::size_t bytes = records * (static_cast<std::size_t>(per_record) * sizeof(float) + 1);
    if (per_record > 0 && records > 0 && bytes <= cache_bytes_) {
      values_.reset(new (std::nothrow) float[records * static_cast<std::size_t>(per_record)]);
      kept_.reset(new (std::nothrow) uint8_t[records]());
      // Both blocks or neither, because a non-null kept_ is taken to mean that values_ exists too.
      if (values_ == nullptr || kept_ == nullptr) {
        values_.reset();
        kept_.reset();
      } else {
        capacity_ = static_cast<int32_t>(records);
      }
    }
  }
  if (kept_ != nullptr && at.record >= 1 && at.record <= capacity_) {
    float* v = values_.get() + static_cast<std::size_t>(at.record - 1) * static_cast<std::size_t>(per_record);
    feed_.convert(at.table, v);
    feed_.store(v);
    kept_[at.record - 1] = 1;
    ++kept_count_;
    return;
  }
  feed_.load(at.table);
}
