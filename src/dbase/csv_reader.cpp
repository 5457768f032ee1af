#include "dbase/csv_reader.h"

namespace {

// Tab, line feed, vertical tab, form feed and carriage return are text;
// every other control byte means the file is something else.
bool is_text_byte(unsigned char c) { return c >= 0x20 || (c >= 0x09 && c <= 0x0D); }

std::string byte_name(unsigned char c) {
  const char* hex = "0123456789ABCDEF";
  return std::string("0x") + hex[c >> 4] + hex[c & 15];
}

}  // namespace

bool csv_parse(std::string_view text, char delimiter, std::vector<CsvRow>& rows,
               CsvError& error) {
  rows.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);

  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    CsvRow row;
    row.line = line;
    std::string cell;
    bool row_done = false;
    bool row_empty = true;  // nothing but the line end so far
    while (!row_done) {
      cell.clear();
      if (i < n && text[i] == '"') {
        row_empty = false;
        const int quote_line = line;
        ++i;
        for (;;) {
          if (i >= n) {
            error = {quote_line, "unterminated quoted field"};
            return false;
          }
          const char c = text[i];
          if (c == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (!is_text_byte(static_cast<unsigned char>(c))) {
            error = {line, "not a text file (byte " + byte_name(c) + ")"};
            return false;
          }
          if (c == '\n') ++line;
          cell += c;
          ++i;
        }
        if (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
          error = {line, "text after the closing quote of a quoted field"};
          return false;
        }
      } else {
        while (i < n && text[i] != delimiter && text[i] != '\r' && text[i] != '\n') {
          const unsigned char c = static_cast<unsigned char>(text[i]);
          if (!is_text_byte(c)) {
            error = {line, "not a text file (byte " + byte_name(c) + ")"};
            return false;
          }
          cell += text[i];
          ++i;
        }
        if (!cell.empty()) row_empty = false;
      }
      row.cells.push_back(cell);
      if (i < n && text[i] == delimiter) {
        row_empty = false;
        ++i;
        continue;
      }
      // End of the row: CRLF, LF, a lone CR, or the end of the text.
      if (i < n && text[i] == '\r') ++i;
      if (i < n && text[i] == '\n') ++i;
      ++line;
      row_done = true;
    }
    if (!row_empty) rows.push_back(std::move(row));
  }
  return true;
}
