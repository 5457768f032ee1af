/*
 * Checks csv_parse, which turns a whole text and a delimiter into rows of cells or into an error
 * with a line number and a message. Tables of small texts cover quoting, line ends, blank lines
 * and the bytes that are refused, and one test follows line numbers through cells that span
 * several lines.
 */
#include <gtest/gtest.h>

#include "dbase/csv_reader.h"

using namespace std::string_literals;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drops the line numbers, so the cells alone can be compared with the literal tables.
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
  // An empty line gives no row, but ",," gives one with three empty cells. A quote has its special
  // meaning only at the start of a cell: 5"6 stays as written.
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
  // A std::string because one text contains a zero byte; the s suffix keeps its full length, where
  // a plain literal would be cut at the zero.
  std::string text;
  // For an unterminated quote this is the line where the quote opens, 2 in the first case, not the
  // end of the text where the parser runs out.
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
