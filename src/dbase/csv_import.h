// Turns CSV rows into a dBASE III table: the header row names the fields; a
// column of numbers becomes an 'N' field, one of TRUE/FALSE an 'L' field,
// any other a 'C' field. Empty and missing-value cells ("NA" and the like)
// are blank and do not decide a column's type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/csv_cells.h"
#include "dbase/csv_reader.h"
#include "dbase/dbf_writer.h"

struct CsvImportOptions {
  char delimiter = ',';
  bool decimal_comma = false;
  std::vector<std::string> na = {"NA", "NaN", "null", "."};  // cells that mean "no value"
  std::vector<std::string> scale;  // columns (header names or 1-based numbers) to scale
  double scale_lo = 0.0, scale_hi = 1.0;
  std::vector<std::string> one_hot;  // columns to spread into one 0/1 field per value
  bool logical_as_number = false;    // TRUE/FALSE columns as 'N' fields of 1/0
};

// What an import has to say besides the table.
struct CsvImportReport {
  std::vector<std::string> notes;   // for standard error: text columns and warnings
  std::vector<std::string> ranges;  // for standard output: each scaled column's range
  int64_t records = 0;
  int64_t blank_cells = 0;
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
// the second writes the records), and writes table_path, new-then-rename.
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
