#include "dbase/csv_reader.h"

#include <cerrno>
#include <cstring>

#include "core/regular_file.h"

namespace {
constexpr std::size_t kChunk = 1 << 16;
constexpr int kEnd = -1;
constexpr int kReadFault = -2;

// Tab, line feed, vertical tab, form feed and carriage return are text;
// every other control byte means the file is something else.
bool is_text_byte(unsigned char c) { return c >= 0x20 || (c >= 0x09 && c <= 0x0D); }

std::string byte_name(unsigned char c) {
  const char* hex = "0123456789ABCDEF";
  return std::string("0x") + hex[c >> 4] + hex[c & 15];
}

// Keeps at least n unread bytes in view while the file has them.
bool fill(CsvReader& r, std::size_t n) {
  if (r.file == nullptr || r.at_end || r.pos + n <= r.text.size()) return true;
  const std::size_t keep = r.text.size() - r.pos;
  std::memmove(r.buffer.data(), r.buffer.data() + r.pos, keep);
  std::size_t have = keep;
  while (have < n && !r.at_end) {
    const std::size_t got = std::fread(r.buffer.data() + have, 1, r.buffer.size() - have, r.file);
    have += got;
    if (got == 0) {
      if (std::ferror(r.file)) return false;
      r.at_end = true;
    }
  }
  r.text = std::string_view(r.buffer.data(), have);
  r.pos = 0;
  return true;
}

// The byte ahead of the reading position, kEnd past the last one.
int peek(CsvReader& r, std::size_t ahead = 0) {
  if (!fill(r, ahead + 1)) return kReadFault;
  const std::size_t at = r.pos + ahead;
  return at < r.text.size() ? static_cast<unsigned char>(r.text[at]) : kEnd;
}

// A DOS end-of-file byte as the very last byte ends the text.
bool at_text_end(CsvReader& r) {
  const int c = peek(r);
  return c == kEnd || (c == 0x1A && peek(r, 1) == kEnd);
}

bool ends_cell(const CsvReader& r, int c) { return c == r.delimiter || c == '\r' || c == '\n'; }

bool read_fault(CsvError& error) {
  error = {0, std::string("cannot read: ") + std::strerror(errno)};
  return false;
}

bool not_text(int line, int c, CsvError& error) {
  error = {line, "not a text file (byte " + byte_name(static_cast<unsigned char>(c)) + ")"};
  return false;
}

// "..." with doubled quotes inside; line breaks inside count as lines.
bool quoted_cell(CsvReader& r, std::string& cell, CsvError& error) {
  const int quote_line = r.line;
  ++r.pos;  // the opening quote
  for (;;) {
    const int c = peek(r);
    if (c == kReadFault) return read_fault(error);
    if (c == kEnd) {
      error = {quote_line, "unterminated quoted field"};
      return false;
    }
    if (c == '"') {
      if (peek(r, 1) != '"') break;
      cell += '"';
      r.pos += 2;
      continue;
    }
    if (!is_text_byte(static_cast<unsigned char>(c))) return not_text(r.line, c, error);
    if (c == '\n') ++r.line;
    cell += static_cast<char>(c);
    ++r.pos;
  }
  ++r.pos;  // the closing quote
  const int next = peek(r);
  if (next != kEnd && !ends_cell(r, next) && !at_text_end(r)) {
    error = {r.line, "text after the closing quote of a quoted field"};
    return false;
  }
  return true;
}

// Anything up to the delimiter or the line end, blanks and lone quotes kept.
bool plain_cell(CsvReader& r, std::string& cell, CsvError& error) {
  for (;;) {
    if (at_text_end(r)) return true;
    const int c = peek(r);
    if (c == kReadFault) return read_fault(error);
    if (ends_cell(r, c)) return true;
    if (!is_text_byte(static_cast<unsigned char>(c))) return not_text(r.line, c, error);
    cell += static_cast<char>(c);
    ++r.pos;
  }
}

// CRLF, LF, a lone CR, or the end of the text.
void line_end(CsvReader& r) {
  if (peek(r) == '\r') ++r.pos;
  if (peek(r) == '\n') ++r.pos;
  ++r.line;
}

// One row of cells; empty is set when the line held nothing at all.
bool one_row(CsvReader& r, CsvRow& row, bool& empty, CsvError& error) {
  row.cells.clear();
  row.line = r.line;
  empty = true;
  for (;;) {
    std::string cell;
    if (peek(r) == '"') {
      empty = false;
      if (!quoted_cell(r, cell, error)) return false;
    } else {
      if (!plain_cell(r, cell, error)) return false;
      if (!cell.empty()) empty = false;
    }
    row.cells.push_back(std::move(cell));
    if (!at_text_end(r) && peek(r) == r.delimiter) {
      empty = false;
      ++r.pos;
      continue;
    }
    line_end(r);
    return true;
  }
}

void skip_byte_order_mark(CsvReader& r) {
  if (peek(r) == 0xEF && peek(r, 1) == 0xBB && peek(r, 2) == 0xBF) r.pos += 3;
}
}  // namespace

bool csv_open_file(CsvReader& reader, const std::string& path, char delimiter, std::string& error) {
  // A FIFO or a device (/dev/zero) is no CSV file, and must not be waited on.
  std::string why;
  std::FILE* file = fopen_regular(path.c_str(), &why);
  if (file == nullptr) {
    reader = CsvReader{};
    error = "cannot open: " + why;
    return false;
  }
  csv_open_stream(reader, file, delimiter);
  return true;
}

void csv_open_stream(CsvReader& reader, std::FILE* file, char delimiter) {
  reader = CsvReader{};
  reader.file = file;
  reader.delimiter = delimiter;
  reader.buffer.resize(kChunk);
  reader.text = std::string_view(reader.buffer.data(), 0);
  skip_byte_order_mark(reader);
}

void csv_open_text(CsvReader& reader, std::string_view text, char delimiter) {
  reader = CsvReader{};
  reader.delimiter = delimiter;
  reader.text = text;
  reader.at_end = true;
  skip_byte_order_mark(reader);
}

int csv_next_row(CsvReader& reader, CsvRow& row, CsvError& error) {
  for (;;) {
    const int c = peek(reader);
    if (c == kReadFault) {
      read_fault(error);
      return -1;
    }
    if (at_text_end(reader)) return 0;
    bool empty = false;
    if (!one_row(reader, row, empty, error)) return -1;
    if (!empty) return 1;
  }
}

void csv_close(CsvReader& reader) {
  if (reader.file != nullptr) std::fclose(reader.file);
  reader = CsvReader{};
}

bool csv_parse(std::string_view text, char delimiter, std::vector<CsvRow>& rows, CsvError& error) {
  rows.clear();
  CsvReader reader;
  csv_open_text(reader, text, delimiter);
  CsvRow row;
  int got;
  while ((got = csv_next_row(reader, row, error)) == 1) rows.push_back(row);
  return got == 0;
}
