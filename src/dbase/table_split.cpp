/*
 * Divides a table's records between a test and a training file. One pass numbers the strata and
 * counts their records, rounding turns each count into a test quota, and a walk through the seeded
 * order fills the quotas. Both files are then copied as pending replacements, committed, and given
 * the description if the source had one. Strata, quotas and counts share one index, the stratum
 * number.
 */
#include "dbase/table_split.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "dbase/csv_cells.h"
#include "dbase/dbf_copy.h"
#include "dbase/dbf_reader.h"
#include "dbase/import_sidecar.h"
#include "dbase/table_shuffle.h"

namespace {
// The field stratify names: its number or its name in any case.
int find_field(const DbfSource& s, const std::string& name) {
  // Numbers are compared as text, so "3" finds the third field but "03" does not. The first field
  // that matches by either number or name wins.
  const bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
  for (std::size_t i = 0; i < s.fields.size(); ++i)
    if ((number && std::to_string(i + 1) == name) || csv_same_letters(s.fields[i].name.data(), name))
      return static_cast<int>(i + 1);
  return 0;
}
}  // namespace

bool dbf_split(const std::string& in_path, const std::string& train_path, const std::string& test_path,
               const SplitOptions& o, SplitReport& report, std::string& error) {
  // Written as a negated range so that NaN is refused too.
  if (!(o.test_share > 0.0 && o.test_share < 1.0)) {
    error = "--test takes a share of the records between 0 and 1, such as 0.2";
    return false;
  }
  TableSidecar sidecar;
  bool described = false;
  if (!read_sidecar(in_path, sidecar, described, error)) return false;
  DbfSource source;
  if (!dbf_source_open(source, in_path, error)) return false;
  const uint32_t n = source.hdr.records;
  // The stratum of every record: one byte pair per record at most, so that
  // only the order and these are held.
  std::vector<uint16_t> stratum(n, 0);
  std::vector<uint32_t> sizes(1, n);
  if (!o.stratify.empty()) {
    const int field = find_field(source, o.stratify);
    if (field == 0) {
      error = "--stratify: " + in_path + " has no field \"" + o.stratify + "\"";
      return false;
    }
    const DbfField& f = source.fields[static_cast<std::size_t>(field - 1)];
    if (f.data + f.length > source.hdr.record_len) {
      error = in_path + ": field " + std::to_string(field) + " lies outside its records";
      return false;
    }
    // Looked up by the record's bytes: only a value not seen before is copied.
    std::map<std::string, uint16_t, std::less<>> ids;
    // Drops the whole-table entry, so that each new value's id is also the index of the count
    // pushed for it.
    sizes.clear();
    bool too_many = false;
    const bool read = dbf_source_each(source, [&](uint32_t r, const char* record) {
      const std::string_view value = dbf_trimmed(std::string_view(record + f.data, f.length));
      auto it = ids.find(value);
      if (it == ids.end()) {
        it = ids.emplace(value, static_cast<uint16_t>(ids.size())).first;
        // Beyond this the 16-bit ids would wrap to 0 and merge strata; the pass runs on, but its
        // result is refused below.
        if (ids.size() > 65535) too_many = true;
        sizes.push_back(0);
      }
      stratum[r] = it->second;
      ++sizes[it->second];
    });
    if (!read) {
      error = in_path + ": its records cannot be read";
      return false;
    }
    if (too_many) {
      error = "--stratify: field " + std::string(f.name.data()) + " has more than 65535 values";
      return false;
    }
  }
  std::vector<uint32_t> wanted(sizes.size());
  uint32_t test_total = 0;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    // Each stratum rounds by itself: at 0.2, 7 records give 1 and 2 give 0. Many tiny strata can
    // therefore leave the test table empty, which the check below catches, as it does a table
    // without records.
    wanted[s] = static_cast<uint32_t>(std::llround(o.test_share * sizes[s]));
    test_total += wanted[s];
  }
  if (test_total == 0 || test_total == n) {
    error = "--test " + std::to_string(o.test_share) + " of " + std::to_string(n) + " records leaves the " +
            (test_total == 0 ? "test" : "training") + " table empty";
    return false;
  }
  // The seeded order decides which records of each stratum are tested, and
  // both tables keep it.
  const std::vector<uint32_t> order = shuffled_order(n, o.seed);
  std::vector<uint32_t> train, test;
  train.reserve(n - test_total);
  test.reserve(test_total);
  std::vector<uint32_t> taken(sizes.size(), 0);
  // The first wanted[s] records of a stratum met in this order are tested, the rest train. A quota
  // never exceeds its stratum, so all are filled and the reserved sizes are exact.
  for (uint32_t r : order) {
    const uint16_t s = stratum[r];
    if (taken[s] < wanted[s]) {
      ++taken[s];
      test.push_back(r);
    } else {
      train.push_back(r);
    }
  }
  // Both copies are finished before either is committed, so a failed test copy can still drop the
  // training one.
  PendingReplace train_file, test_file;
  if (!dbf_copy_records(source, train, train_file, train_path, error)) return false;
  if (!dbf_copy_records(source, test, test_file, test_path, error)) {
    abort_replace(train_file);
    return false;
  }
  if (!commit_replace(train_file, &error)) {
    abort_replace(test_file);
    return false;
  }
  if (!commit_replace(test_file, &error)) return false;
  report.train = static_cast<uint32_t>(train.size());
  report.test = static_cast<uint32_t>(test.size());
  report.strata = static_cast<uint32_t>(o.stratify.empty() ? 0 : sizes.size());
  if (!described) return true;
  // One description serves both files; only its record count changes between the writes.
  sidecar.records = report.train;
  if (!write_sidecar(train_path, sidecar, error)) return false;
  sidecar.records = report.test;
  return write_sidecar(test_path, sidecar, error);
}
