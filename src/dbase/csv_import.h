// Turns CSV rows into a dBASE III table: the header row names the fields, a
// column of numbers (blank cells aside) becomes an 'N' field, any other
// column a 'C' field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dbase/csv_reader.h"
#include "dbase/dbf_writer.h"

// The shape of a number as written: [sign] digits [. digits], blanks around.
struct NumberShape {
  int int_len = 0;   // characters before the point, the sign included
  int decimals = 0;  // digits after the point
};

// True when text (blanks around it aside) is a plain decimal number.
bool csv_number(std::string_view text, NumberShape& shape);

// Field names from the header cells: upper-cased, anything but A-Z, 0-9 and
// "_" turned into "_", cut to 10 characters, and made unique with a "_2",
// "_3", ... suffix; an empty cell is named after its column number.
std::vector<std::string> dbf_field_names(const std::vector<std::string>& header);

// Fields and records from parsed rows (the first row is the header).
bool csv_to_table(const std::vector<CsvRow>& rows, std::vector<DbfFieldDef>& fields,
                  std::vector<std::vector<std::string>>& records, CsvError& error);

// Reads csv_path and writes table_path, new-then-rename. On failure nothing
// is written, an existing table is left as it was, and error tells why
// (with error.line when a line of the CSV is to blame; otherwise the message
// names the file).
bool import_csv(const std::string& csv_path, const std::string& table_path, char delimiter,
                DbfDate date, CsvError& error);
