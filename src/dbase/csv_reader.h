// RFC 4180 CSV: quoted fields, doubled quotes, line breaks inside quotes,
// CRLF or LF line ends, a comma or another one-byte delimiter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CsvRow {
  std::vector<std::string> cells;
  int line = 0;  // the line the row starts on, 1-based
};

struct CsvError {
  int line = 0;  // 0 when no one line is to blame
  std::string message;
};

// Splits text into rows. Lines with nothing on them are skipped; a UTF-8
// byte-order mark at the start and a DOS end-of-file byte at the end are
// ignored. Text with a zero byte or other control bytes is refused as not text.
bool csv_parse(std::string_view text, char delimiter, std::vector<CsvRow>& rows,
               CsvError& error);
