/*
 * Tests how CSV text is split into rows and cells, from a string with csv_parse and from a file
 * with csv_open_file, csv_next_row and csv_close. Tables of cases fix the rules for quotes, line
 * ends and faults, and every row is expected to know the line it started on. Generated texts then
 * check that quoted cells survive a round trip, that odd bytes end in rows or an error, and that
 * both ways of reading agree. The generators start from fixed seeds, so a trial number in a
 * failure message always means the same text.
 */
#include <gtest/gtest.h>

#include "dbase/csv_reader.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drops the line numbers, so that rows can be compared with plain lists of cells.
Rows cells_of(const std::vector<CsvRow>& rows) {
  Rows out;
  for (const CsvRow& r : rows) out.push_back(r.cells);
  return out;
}

struct ParseCase {
  const char* what;
  std::string text;
  char delimiter;
  Rows rows;
};

TEST(CsvReader, SplitsRowsAndCells) {
  // Two delimiters alone make three empty cells, while a line with nothing on it makes no row. A
  // quote opens a quoted cell only at the cell's start, so 5"6 keeps its quote. The end-of-file
  // byte 0x1A ends the text and does not become a cell.
  const ParseCase cases[] = {
      {"plain, LF", "a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"CRLF", "a,b\r\n1,2\r\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"no final line end", "a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
      {"quoted delimiter", "\"x,y\",z\n", ',', {{"x,y", "z"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",2\n", ',', {{"say \"hi\"", "2"}}},
      {"line break in quotes", "\"two\nlines\",b\r\n", ',', {{"two\nlines", "b"}}},
      {"empty cells", ",,\n", ',', {{"", "", ""}}},
      {"empty quoted cell", "\"\",1\n", ',', {{"", "1"}}},
      {"blank lines skipped", "a\n\n\r\nb\n", ',', {{"a"}, {"b"}}},
      {"semicolon", "a;b,c\n", ';', {{"a", "b,c"}}},
      {"tab", "a\tb\n", '\t', {{"a", "b"}}},
      {"byte-order mark", "\xEF\xBB\xBFname\n", ',', {{"name"}}},
      {"DOS end-of-file byte", "a\r\n\x1A", ',', {{"a"}}},
      {"blanks kept", " a , b \n", ',', {{" a ", " b "}}},
      {"lone quote inside a cell", "5\"6,x\n", ',', {{"5\"6", "x"}}},
  };
  for (const ParseCase& c : cases) {
    std::vector<CsvRow> rows;
    CsvError error;
    ASSERT_TRUE(csv_parse(c.text, c.delimiter, rows, error)) << c.what << ": " << error.message;
    EXPECT_EQ(cells_of(rows), c.rows) << c.what;
  }
}

TEST(CsvReader, RowsKnowTheLineTheyStartOn) {
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(csv_parse("h1,h2\n\"a\nb\nc\",1\n\n2,3\n", ',', rows, error));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(rows[1].line, 2);  // spans lines 2 to 4
  EXPECT_EQ(rows[2].line, 6);
}

struct ErrorCase {
  const char* what;
  std::string text;
  int line;
  std::string message;
};

TEST(CsvReader, ReportsFaultsWithTheirLine) {
  const ErrorCase cases[] = {
      {"unterminated quote", "a,b\n1,\"open\n2,3\n", 2, "unterminated quoted field"},
      {"text after a closing quote", "a\n\"x\"y\n", 2, "text after the closing quote of a quoted field"},
      {"zero byte", "a,b\n1,2\n3,\0\n"s, 3, "not a text file (byte 0x00)"},
      {"control byte in quotes", "a\n\"x\x01\"\n", 2, "not a text file (byte 0x01)"},
  };
  for (const ErrorCase& c : cases) {
    std::vector<CsvRow> rows;
    CsvError error;
    EXPECT_FALSE(csv_parse(c.text, ',', rows, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    EXPECT_EQ(error.message, c.message) << c.what;
  }
}

}  // namespace

namespace {

// Cells written the RFC 4180 way (every cell quoted, quotes doubled) come
// back as they were, whatever bytes they hold.
TEST(CsvReader, QuotedCellsRoundTrip) {
  const char alphabet[] = {'a', 'Z', '0', ',', ';', '"', '\n', '\r', ' ', '\t', '.'};
  unsigned seed = 12345;
  // A small linear congruential generator. The upper bits are used because the low ones repeat
  // after short periods.
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int trial = 0; trial < 200; ++trial) {
    // Both delimiters are in the alphabet, so whichever is chosen also turns up inside cells.
    const char delimiter = trial % 2 ? ',' : ';';
    const size_t ncols = 1 + next(5);
    Rows rows(1 + next(6), std::vector<std::string>(ncols));
    std::string text;
    for (auto& row : rows) {
      for (size_t c = 0; c < ncols; ++c) {
        // Up to 7 characters, so empty cells occur. Being quoted, an empty cell in a one-column
        // row is still a row and not a skipped blank line.
        for (unsigned k = next(8); k > 0; --k) row[c] += alphabet[next(sizeof alphabet)];
        if (c) text += delimiter;
        text += '"';
        for (char ch : row[c]) text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        text += '"';
      }
      // Two trials in three end their rows in CRLF, the others in LF. Line breaks inside cells are
      // independent of this and must come back unchanged.
      text += trial % 3 ? "\r\n" : "\n";
    }
    std::vector<CsvRow> parsed;
    CsvError error;
    ASSERT_TRUE(csv_parse(text, delimiter, parsed, error)) << error.message;
    EXPECT_EQ(cells_of(parsed), rows) << "trial " << trial;
  }
}

// Whatever the bytes, the parser ends with rows or an error, inside its text.
TEST(CsvReader, ArbitraryBytesEndInRowsOrAnError) {
  // An array of characters, not a string literal: the zero byte counts as one of the choices and
  // sizeof adds no terminator.
  const char alphabet[] = {'a', ',', '"', '\n', '\r', '\0', '\x1A', '\xEF', '\xBB', '\xBF', '\x7F'};
  unsigned seed = 777;
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text;
    // Lengths run from 0 to 39, so the empty text is tried as well.
    for (int k = 0; k < trial % 40; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % sizeof alphabet];
    }
    std::vector<CsvRow> rows;
    CsvError error;
    // Rows are accepted as they come, as there is no expected result for such text. A refusal must
    // still name a line, counted from 1, and give a message.
    if (!csv_parse(text, ',', rows, error)) {
      EXPECT_GE(error.line, 1) << trial;
      EXPECT_FALSE(error.message.empty()) << trial;
    }
  }
}

}  // namespace

namespace {

// Reads a whole file row by row. csv_next_row gives 1 for a row and 0 at the end, so any other
// value ends the loop as a fault and ok becomes false. The rows read before a fault are still
// returned, and the reader is closed either way.
std::vector<CsvRow> read_file_rows(const std::string& path, char delimiter, CsvError& error, bool& ok) {
  std::vector<CsvRow> rows;
  CsvReader reader;
  std::string why;
  ok = csv_open_file(reader, path, delimiter, why);
  if (!ok) return rows;
  CsvRow row;
  int got;
  while ((got = csv_next_row(reader, row, error)) == 1) rows.push_back(row);
  csv_close(reader);
  ok = got == 0;
  return rows;
}

// A file is read through a fixed buffer: rows, cells and quotes that straddle
// its refills, a CRLF split between two reads and an end-of-file byte just
// past a refill come out as the whole text in memory gives them.
TEST(CsvReader, FileReadingMatchesTheTextAcrossBufferRefills) {
  testing_support::TempDir dir;
  const char alphabet[] = {'a', 'Z', '0', ',', '"', '\n', '\r', ' ', '.'};
  unsigned seed = 4242;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int trial = 0; trial < 6; ++trial) {
    std::string text = trial % 2 ? "\xEF\xBB\xBF" : "";
    // Long enough to pass three multiples of 65536, with cells of varying length, so that block
    // ends fall at many different places in the text.
    while (text.size() < 200000) {
      for (int c = 0; c < 4; ++c) {
        if (c) text += ',';
        std::string cell;
        for (unsigned k = next(12); k > 0; --k) cell += alphabet[next(sizeof alphabet)];
        text += '"';
        for (char ch : cell) text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        text += '"';
      }
      text += trial % 3 ? "\r\n" : "\n";
    }
    // The cut leaves exactly 65536 bytes, so x and the end byte are the first two of the next
    // block.
    if (trial == 2) text.resize(65536), text += "x\x1A";  // ends in a plain cell and the DOS end byte
    // Fills the last block up with y, from 1 to 65536 of them, so that the end byte alone begins a
    // new one.
    if (trial == 3) text += std::string(65536 - text.size() % 65536, 'y') + "\x1A";
    std::vector<CsvRow> expect;
    CsvError error;
    // The result is not asserted, because the cut in trial 2 can fall inside a quoted cell. The
    // file must then fail with the same line and message.
    const bool text_ok = csv_parse(text, ',', expect, error);
    dir.write("t.csv", text);
    bool file_ok = false;
    CsvError file_error;
    const std::vector<CsvRow> got = read_file_rows(dir.path() + "t.csv", ',', file_error, file_ok);
    ASSERT_EQ(file_ok, text_ok) << "trial " << trial << ": " << file_error.message << " / " << error.message;
    if (!text_ok) {
      EXPECT_EQ(file_error.line, error.line);
      EXPECT_EQ(file_error.message, error.message);
      continue;
    }
    // Asserted before the loop, which indexes expect with the row numbers of got.
    ASSERT_EQ(got.size(), expect.size()) << "trial " << trial;
    for (size_t r = 0; r < got.size(); ++r) {
      ASSERT_EQ(got[r].cells, expect[r].cells) << "trial " << trial << " row " << r;
      ASSERT_EQ(got[r].line, expect[r].line) << "trial " << trial << " row " << r;
    }
  }
}

}  // namespace
