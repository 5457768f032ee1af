// A dBASE III table read as CSV rows: a header row of its field names, then
// one row per record of its fields' texts, blanks trimmed. Import takes a
// table this way, so that a table split in two can be scaled from its
// training part and the test part imported like it.
#pragma once

#include <functional>
#include <string>

#include "dbase/csv_reader.h"

// Whether path holds a dBASE III table (by its first bytes).
bool is_dbf_file(const std::string& path);
// Calls row_fn on the header row and every record in order; false when
// row_fn returns false or the table cannot be read (error says why).
bool each_dbf_row(const std::string& path, CsvError& error, const std::function<bool(const CsvRow&)>& row_fn);
