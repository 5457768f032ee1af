// Test support: a table that the CSV import wrote, read back with the
// table reader as its fields and the texts of its records.
#pragma once

#include <string>
#include <vector>

#include "dbase/csv_import.h"

namespace testing_support {

struct Field {
  std::string name;
  char type;
  int length;
  int decimals;
  bool operator==(const Field&) const = default;
};

struct Table {
  std::vector<Field> fields;
  std::vector<std::vector<std::string>> records;  // the stored texts, blanks trimmed
};

// The table at path; a file that does not open fails the test.
Table read_table(const std::string& path);

struct Imported {
  bool ok = false;
  CsvError error;
  CsvImportReport report;
  Table table;  // read back when ok
};

// csv imported into table with options, dated 2026-12-20.
Imported import_table(const std::string& csv, const std::string& table, const CsvImportOptions& options);

}  // namespace testing_support
