/*
 * Judges whether an open table gives a net something to work on, and warns of targets its sigmoid
 * cannot produce. Both checks rest on fed_rows, which combines the net's masks with the table's
 * field types. The first throws BadInput and reads no records; the second makes a full pass over
 * the table and only prints. The table must be open in the state, and the net's settings should be
 * final, because masks and sigmoid range are read as they stand.
 */
#include "tools/brevilon-train/train_checks.h"

#include <cstdio>
#include <vector>

#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/record_feed.h"
#include "tools/brevilon-train/train_args.h"

namespace {
constexpr int kInCol = 1;
constexpr int kOutCol = 11;

// The rows of a row set the table feeds by the assignment rule.
std::vector<int> fed_rows(const TrainState& state, bool koh, int col) {
  // With koh set, the masks and IDs come from the Kohonen net and col is not used; otherwise col
  // picks the In or Out column of the BEP net. The result holds row indexes, not field numbers.
  const KohNet& k = state.koh.net();
  const BepNet& b = state.bep;
  std::vector<int> rows;
  char text[kFieldTextSize];
  for (int i = 0; i < kBepRows; ++i) {
    const bool masked = koh ? k.masked[i] != 0 : b.cell_mask[i][col] != 0;
    if (masked) continue;
    const int n = field_number(koh ? field_text(k.inputs[i].id) : field_text(b.cell_text[i][col]));
    if (usable_field(state.table, n, text) != 0) rows.push_back(i);
  }
  return rows;
}

std::string fields_said(const DbfTable& table) {
  int usable = 0;
  for (int i = 0; i < table.nfields; ++i)
    usable += table.fields[i].type == 'N' || table.fields[i].type == 'L';
  return "it has " + std::to_string(table.nfields) + " fields, " + std::to_string(usable) + " of them N or L";
}

// Both ends belong to the range.
struct Range {
  float lo, hi;
};

// Settings 1 and 2 select the ranges centred on 0; any other value falls back to 0..1.
Range sigmoid_range(const BepNet& net) {
  switch (net.sig_range) {
    case 1: return {-1.0f, 1.0f};
    case 2: return {-0.5f, 0.5f};
    default: return {0.0f, 1.0f};
  }
}
}  // namespace

void check_table_feeds(const TrainState& state, const std::string& table_path, bool targets_wanted) {
  const DbfTable& table = state.table;
  // Tested first, so an empty table is reported as such and not as a mismatch of fields.
  if (table.hdr.records == 0) throw BadInput(table_path + ": the table has no records to present");
  const bool koh = state.paradigm == Paradigm::Koh;
  if (fed_rows(state, koh, kInCol).empty())
    throw BadInput(table_path + ": feeds no input " + (koh ? "line" : "row") + " of the net: no unmasked " +
                   (koh ? "input ID" : "In ID") + " names an N or L field of the table (" +
                   fields_said(table) + ")");
  // Targets are asked for only of a BEP net and when the caller wants them: a batch needs them to
  // learn, while a test can run on a table without any.
  if (!koh && targets_wanted && fed_rows(state, false, kOutCol).empty())
    throw BadInput(
        table_path +
        ": feeds no target row of the net: no unmasked Out ID names an N or L field of the table (" +
        fields_said(table) + ")");
}

void warn_targets_out_of_range(TrainState& state, const std::string& table_path) {
  DbfTable& table = state.table;
  const BepNet& net = state.bep;
  const std::vector<int> rows = fed_rows(state, false, kOutCol);
  const Range range = sigmoid_range(net);
  // What is remembered per target row: the first offending record, its value, and how many records
  // offend. A count of 0 means the other two were never set.
  struct Outside {
    uint32_t first = 0;
    float value = 0.0f;
    uint32_t count = 0;
  };
  std::vector<Outside> outside(rows.size());
  // The values as a batch loads them, each field converted once per record.
  std::vector<float> values(rows.size());
  RecordFeed feed;
  feed.clear();
  // The feed is given the address of each element of values and load writes through it, so the
  // vector has to keep its size from here on. Index k means the same target row in rows, values
  // and outside.
  for (std::size_t k = 0; k < rows.size(); ++k)
    feed.add(table, field_number(field_text(net.cell_text[rows[k]][kOutCol])), &values[k]);
  // The records a Batch presents: those the record number reaches.
  const auto records = static_cast<uint32_t>(table_record_count(table));
  dbf_set_read_ahead(table, true);  // one pass over the table, in blocks
  for (uint32_t r = 1; r <= records; ++r) {
    if (dbf_read_record(table, r) != kDbfOk) break;
    feed.load(table);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const float v = values[k];
      // The bounds themselves are reachable. A NaN fails both comparisons and so counts as
      // outside.
      if (v >= range.lo && v <= range.hi) continue;
      // The first record and value are kept at the first hit alone. For a range of 0 to 1 and
      // values 0.5, 3 and 7 in records 1 to 3, first is 2, value is 3 and count ends at 2.
      if (outside[k].count++ == 0) outside[k].first = r, outside[k].value = v;
    }
  }
  dbf_set_read_ahead(table, false);
  table_read_record(state.cursor());  // the buffer back to the current record
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (outside[k].count == 0) continue;
    // n - 1 is a valid index below because fed_rows kept only rows whose field is usable in this
    // table.
    const int n = field_number(field_text(net.cell_text[rows[k]][kOutCol]));
    std::fprintf(stderr,
                 "brevilon-train: warning: %s: target row %d (field %d, %s) lies outside the sigmoid's range "
                 "%g to %g in %u of %u records, the first record %u with %g; the net cannot learn it "
                 "(brevilon-dbf import --scale scales a column)\n",
                 table_path.c_str(), rows[k], n, table.fields[n - 1].name.data(), range.lo, range.hi,
                 outside[k].count, records, outside[k].first, outside[k].value);
  }
}
