// RFC 4180 CSV: quoted fields, doubled quotes, line breaks inside quotes,
// CRLF or LF line ends, a comma or another one-byte delimiter. Rows are read
// one at a time, from a file through a fixed buffer or from text in memory,
// so a file of any size is read in constant memory.
#pragma once

#include <cstdio>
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
  bool write_failed = false;  // the table being written, not the CSV, is to blame
};

// The reading position in a file or a text. Lines with nothing on them are
// skipped; a UTF-8 byte-order mark at the start and a DOS end-of-file byte at
// the end are ignored. Text with a zero byte or other control bytes is
// refused as not text.
struct CsvReader {
  std::FILE* file = nullptr;  // null when reading text
  char delimiter = ',';
  std::vector<char> buffer;  // the file's bytes not yet read
  std::string_view text;     // the text, or the filled part of buffer
  std::size_t pos = 0;
  bool at_end = false;  // the file has given its last byte
  int line = 1;
};

// Opens path for reading rows; false with a reason when it cannot be opened.
bool csv_open_file(CsvReader& reader, const std::string& path, char delimiter, std::string& error);
// Reads rows from a stream open for reading, which the reader then owns.
void csv_open_stream(CsvReader& reader, std::FILE* file, char delimiter);
// Reads rows from text, which must outlive the reader.
void csv_open_text(CsvReader& reader, std::string_view text, char delimiter);
// The next row: 1 when one was read, 0 at the end, -1 on a fault (error says
// which and where; a read error of the file has line 0).
int csv_next_row(CsvReader& reader, CsvRow& row, CsvError& error);
void csv_close(CsvReader& reader);

// Splits a whole text into rows.
bool csv_parse(std::string_view text, char delimiter, std::vector<CsvRow>& rows, CsvError& error);
