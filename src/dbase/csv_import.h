// Turns CSV rows into a dBASE III table: the header row names the fields; a
// column of numbers becomes an 'N' field, one of TRUE/FALSE an 'L' field,
// any other a 'C' field. Empty and missing-value cells ("NA" and the like)
// are blank and do not decide a column's type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbase/csv_cells.h"
#include "dbase/csv_reader.h"
#include "dbase/dbf_writer.h"
#include "dbase/import_sidecar.h"

struct CsvImportOptions {
  char delimiter = ',';
  bool decimal_comma = false;
  std::vector<std::string> na = {"NA", "NaN", "null", "."};  // cells that mean "no value"
  std::vector<std::string> scale;  // columns (header names or 1-based numbers) to scale
  double scale_lo = 0.0, scale_hi = 1.0;
  std::vector<std::string> one_hot;  // columns to spread into one 0/1 field per value, in sorted order
  // Columns spread into one field per level given, in this order; a value
  // not among them is refused at its line.
  std::vector<std::pair<std::string, std::vector<std::string>>> levels;
  bool logical_as_number = false;        // TRUE/FALSE columns as 'N' fields of 1/0
  bool drop_blank = false;               // leave out the rows with a blank cell in a number or logical column
  std::optional<uint32_t> shuffle_seed;  // the records in the order this seed draws
  // The fields of another import, followed field for field (--like): the
  // same names, types, scaling ranges and levels, whatever this CSV holds.
  const TableSidecar* like = nullptr;
  std::string like_name;  // the table like describes, for the messages
};

// What an import has to say besides the table.
struct CsvImportReport {
  std::vector<std::string> notes;   // for standard error: text columns and warnings
  std::vector<std::string> ranges;  // for standard output: each scaled column's range
  std::vector<std::string> blanks;  // for standard output: the columns with blank cells and how many
  int64_t records = 0;
  int64_t blank_cells = 0;
  int64_t dropped_rows = 0;  // rows left out by drop_blank
  int64_t rounded_cells = 0;
  TableSidecar sidecar;                    // what the import did, as TABLE.dbf.json records it
  int numeric = 0, logical = 0, text = 0;  // fields of each type
};

// Fields and records from parsed rows (the first row is the header).
bool csv_to_table(const std::vector<CsvRow>& rows, std::vector<DbfFieldDef>& fields,
                  std::vector<std::vector<std::string>>& records, CsvError& error,
                  const CsvImportOptions& options = {}, CsvImportReport* report = nullptr);

// The delimiter a header line suggests: a semicolon when it has semicolons
// and no comma, else a comma.
char csv_guess_delimiter(std::string_view first_line);

// Reads csv_path twice, a row at a time (the first pass decides the fields,
// the second writes the records; drop_blank adds a pass between them), and
// writes table_path, new-then-rename, with its description beside it
// (TABLE.dbf.json). A shuffled import holds only the records' places.
// On failure nothing is written, an existing table is left as it was, and
// error tells why (with error.line when a line of the CSV is to blame;
// otherwise the message names the file).
bool import_csv(const std::string& csv_path, const std::string& table_path, const CsvImportOptions& options,
                DbfDate date, CsvError& error, CsvImportReport* report = nullptr);
// The same from a descriptor open for reading that can be read again from
// its start (standard input kept in a file); csv_name is what the messages
// call it. The descriptor stays open.
bool import_csv_fd(int fd, const std::string& csv_name, const std::string& table_path,
                   const CsvImportOptions& options, DbfDate date, CsvError& error,
                   CsvImportReport* report = nullptr);

// Whether a bound of --scale-to written with the scaled values' decimals
// fits a number field.
bool csv_scale_bound_fits(double v);
