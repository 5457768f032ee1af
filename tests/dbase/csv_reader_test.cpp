#include <gtest/gtest.h>

#include "dbase/csv_reader.h"

using namespace std::string_literals;

namespace {

using Rows = std::vector<std::vector<std::string>>;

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
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int trial = 0; trial < 200; ++trial) {
    const char delimiter = trial % 2 ? ',' : ';';
    const size_t ncols = 1 + next(5);
    Rows rows(1 + next(6), std::vector<std::string>(ncols));
    std::string text;
    for (auto& row : rows) {
      for (size_t c = 0; c < ncols; ++c) {
        for (unsigned k = next(8); k > 0; --k) row[c] += alphabet[next(sizeof alphabet)];
        if (c) text += delimiter;
        text += '"';
        for (char ch : row[c]) text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        text += '"';
      }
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
  const char alphabet[] = {'a', ',', '"', '\n', '\r', '\0', '\x1A', '\xEF', '\xBB', '\xBF', '\x7F'};
  unsigned seed = 777;
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text;
    for (int k = 0; k < trial % 40; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % sizeof alphabet];
    }
    std::vector<CsvRow> rows;
    CsvError error;
    if (!csv_parse(text, ',', rows, error)) {
      EXPECT_GE(error.line, 1) << trial;
      EXPECT_FALSE(error.message.empty()) << trial;
    }
  }
}

}  // namespace
