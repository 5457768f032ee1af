// The fields a new net is given by its options: field numbers and names
// resolved against a table, and the refusals of fields that cannot feed a
// row (a text field, a field past the table's end, an unknown name) or that
// would feed an input and a target both.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbase/dbf_reader.h"

// A table opened for reading only, to look at its fields.
class FieldTable {
 public:
  // BadInput when path is not a table that opens.
  explicit FieldTable(const std::string& path);
  ~FieldTable();
  FieldTable(const FieldTable&) = delete;
  FieldTable& operator=(const FieldTable&) = delete;

  const DbfTable& table() const { return table_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  DbfTable table_;
};

// "1-4,7", "SEPAL_LENG-PETAL_WIDT,SETOSA": numbers 1..99 and, with a
// table, field names in any case, at most 22 fields in order. With a table
// every field must be one that feeds a row (N or L); BadInput names the
// field otherwise.
std::vector<int> field_list(const std::string& text, const std::string& option, const FieldTable* table);
// Every field of the table that can feed a row and is not among except.
std::vector<int> other_number_fields(const FieldTable& table, const std::vector<int>& except);
// BadInput when a field is among both lists.
void refuse_shared_fields(const std::vector<int>& inputs, const std::vector<int>& targets,
                          const FieldTable* table);
// "field 3 (PETAL_LENG)", or "field 3" without a table.
std::string field_said(int n, const DbfTable* table);
