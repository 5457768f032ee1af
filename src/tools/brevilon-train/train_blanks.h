// What a table feeds a net that the net cannot tell: blank fields, read as
// 0 by the record loaders, and rows whose fields feed nothing or feed an
// input and a target both. One line on standard error for each.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dbase/import_sidecar.h"
#include "tools/brevilon-train/train_files.h"

// The fields that feed the net's unmasked rows (BEP In and Out, Kohonen
// inputs) and, for each, the records of the table in which it is blank.
struct BlankFields {
  uint32_t records = 0;
  std::map<int, uint32_t> blank;                 // field -> blank records
  std::map<int, std::vector<std::string>> rows;  // field -> the rows it feeds ("input row 2")
};
BlankFields count_blank_fields(TrainState& state, bool with_targets);
// Those of the fields counted with the targets that feed the input rows,
// as count_blank_fields without the targets counts them, without a second
// pass over the table.
BlankFields blank_input_fields(const BlankFields& with_targets, const TrainState& state);
// One warning per field that is blank in some records.
void warn_blank_fields(const BlankFields& blanks, const DbfTable& table, const std::string& table_path);
// The unmasked rows of the state's net and the fields their IDs name, taken
// before the table is opened (its first record load masks the rows it
// cannot feed).
struct NamedRow {
  int field;
  bool target;
  std::string said;  // "input row 2"
};
std::vector<NamedRow> named_rows(const TrainState& state, bool with_targets);
// Warnings of the rows a run will present to no purpose: an unmasked row
// whose field the table lacks or cannot feed (the loader masks it), and a
// field that feeds an input row and a target row both.
void warn_feed_faults(const std::vector<NamedRow>& rows, const DbfTable& table,
                      const std::string& table_path);

// Whether a test only predicts: no target row of the net (as loaded) is fed
// a value by the table, which lacks the target fields or leaves them blank.
bool predicts(const std::vector<NamedRow>& rows, const BlankFields& blanks, const DbfTable& table);
// The description beside the table, when there is one that fits it; a
// description that is unreadable or another table's is named on standard
// error and left aside.
bool table_sidecar(const std::string& table_path, const DbfTable& table, TableSidecar& sidecar);
