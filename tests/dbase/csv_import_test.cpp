/*
 * Turns CSV text held in memory into tables and checks each stage on its own: field names, number
 * and boolean cells, parsed rows, typed columns and the final bytes. Most table tests follow one
 * path: parse() splits the text at commas, csv_to_table() takes the first row as the header,
 * chooses a type and width for each column and fills the fields and records. A refusal comes back
 * as a CsvError with a line and a message, while remarks on an accepted table go to the optional
 * report. Each test builds its own inputs and outputs, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "dbase/csv_import.h"

namespace {

TEST(CsvImport, FieldNamesAreUpperCasedCutAndUnique) {
  // The names must be unique after upper-casing and cutting to ten characters. "sepal_lengthy" is
  // cut to SEPAL_LENG, which is taken, so it is cut again to make room for the suffix: SEPAL_LE_2.
  // An empty name becomes FIELD and the column's number.
  const std::vector<std::string> header = {
      "sepal_length", "sepal_width",   "x",          "X",         "x", "",
      "petal len",    "sepal_lengthy", "abcdefghij", "ABCDEFGHIJ"};
  const std::vector<std::string> expect = {"SEPAL_LENG", "SEPAL_WIDT", "X",         "X_2",
                                           "X_3",        "FIELD6",     "PETAL_LEN", "SEPAL_LE_2",
                                           "ABCDEFGHIJ", "ABCDEFGH_2"};
  EXPECT_EQ(dbf_field_names(header), expect);
}

// UTF-8 header names keep their letters: an accented Latin letter is spelt
// in ASCII, any other character is one "_" (not one per byte); bytes that
// are no UTF-8 are each a "_", as before.
TEST(CsvImport, FieldNamesSpellAccentedLettersInAscii) {
  // A \x escape takes in every hex digit that follows, so a literal must be split before a letter
  // such as e or d: unsplit, \x9F and the e after it would be read as one escape.
  const std::vector<std::string> header = {
      "Gr\xC3\xB6\xC3\x9F"
      "e (cm)",        // Größe (cm)
      "\xC3\x84rger",  // Ärger
      "na\xC3\xAFve",  // naïve
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA",  // Łódź
      "\xE2\x82\xAC"
      "uro",                       // €uro
      "\xE6\x97\xA5\xE6\x9C\xAC",  // 日本
      "caf\xE9",                   // Latin-1, not UTF-8
      "\xC3",                      // a character cut short
      "\xC0\x80x",                 // an overlong zero
  };
  // ö and ß each become two letters, so the first name is GROESSE, then "_" for the blank and "_"
  // for the bracket, and the cut at ten characters leaves only the C of "cm". The overlong zero is
  // two invalid bytes and gives two underscores.
  const std::vector<std::string> expect = {"GROESSE__C", "AERGER", "NAIVE", "LODZ", "_URO",
                                           "__",         "CAF_",   "_",     "__X"};
  EXPECT_EQ(dbf_field_names(header), expect);
}

TEST(CsvImport, RecognisesDecimalNumbers) {
  struct Case {
    const char* text;
    bool number;
    int int_len;
    int decimals;
  };
  // int_len counts the characters before the point, sign included: -12 gives 3 and +3.25 gives 2.
  // An exponent is counted as written out, so 1e3 is the four digits of 1000, and .5 has nothing
  // before its point.
  const Case cases[] = {
      {"0", true, 1, 0},     {"-12", true, 3, 0},  {"+3.25", true, 2, 2}, {" 5.1 ", true, 1, 1},
      {".5", true, 0, 1},    {"7.", true, 1, 0},   {"1e3", true, 4, 0},   {"nan", false, 0, 0},
      {"1,5", false, 0, 0},  {"-", false, 0, 0},   {".", false, 0, 0},    {"1.2.3", false, 0, 0},
      {"0x10", false, 0, 0}, {"1 2", false, 0, 0},
  };
  for (const Case& c : cases) {
    NumberShape shape;
    EXPECT_EQ(csv_number(c.text, shape), c.number) << c.text;
    // The shape is checked only for texts accepted as numbers; the zeros in the other cases are
    // fillers.
    if (!c.number) continue;
    EXPECT_EQ(shape.int_len, c.int_len) << c.text;
    EXPECT_EQ(shape.decimals, c.decimals) << c.text;
  }
}

// An ASSERT returns without a value and cannot be used in a function that returns rows. A failed
// parse is therefore only recorded here, and the caller goes on with the rows it gets.
std::vector<CsvRow> parse(const std::string& text) {
  std::vector<CsvRow> rows;
  CsvError error;
  EXPECT_TRUE(csv_parse(text, ',', rows, error)) << error.message;
  return rows;
}

TEST(CsvImport, NumberColumnsHoldEveryValueAsWritten) {
  struct Case {
    const char* what;
    std::string column;  // the values, one per line
    char type;
    int length;
    int decimals;
  };
  // The length is the widest part before the point, the point and the most decimals, even when
  // they come from different rows: 123 and 0.125 give 3 + 1 + 3 = 7. At least one place is kept
  // before the point, so .5 alone gives 3. A column without values becomes text of length 1.
  const Case cases[] = {
      {"integers", "0\n1\n-10\n", 'N', 3, 0},
      {"one decimal", "5.1\n10.25\n", 'N', 5, 2},
      {"decimals from one row, digits from another", "123\n0.125\n", 'N', 7, 3},
      {"only a fraction", ".5\n", 'N', 3, 1},
      {"blank cells do not count", "1.5\n\"\"\n 2\n", 'N', 3, 1},
      {"a text among numbers", "1\nabc\n2\n", 'C', 3, 0},
      {"every cell empty", "\"\"\n\"\"\n", 'C', 1, 0},
      {"no records", "", 'C', 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows = parse("v\n" + c.column);
    std::vector<DbfFieldDef> fields;
    std::vector<std::vector<std::string>> records;
    CsvError error;
    ASSERT_TRUE(csv_to_table(rows, fields, records, error)) << c.what << ": " << error.message;
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].type, c.type) << c.what;
    EXPECT_EQ(fields[0].length, c.length) << c.what;
    EXPECT_EQ(fields[0].decimals, c.decimals) << c.what;
  }
}

TEST(CsvImport, EmptyCellsAreBlankAndNumbersLoseTheirBlanks) {
  std::vector<DbfFieldDef> fields;
  std::vector<std::vector<std::string>> records;
  CsvError error;
  // Blanks around a number are dropped, but those in a text cell are part of the value: " 1.5 "
  // becomes "1.5" while " x " stays.
  ASSERT_TRUE(csv_to_table(parse("n,t\n 1.5 , x \n,\n"), fields, records, error));
  const std::vector<std::vector<std::string>> expect = {{"1.5", " x "}, {"", ""}};
  EXPECT_EQ(records, expect);
  std::vector<uint8_t> bytes;
  std::string why;
  ASSERT_TRUE(dbf_build(fields, records, {2026, 1, 2}, bytes, why));
  // The records begin after the 32-byte header, two 32-byte descriptors and one terminator byte,
  // at offset 97.
  const size_t hdr = 32 + 2 * 32 + 1;
  // Each record is a deletion flag and two fields of 3 characters, 7 bytes in all; empty cells are
  // written as blanks. The last byte of the file is the end mark and is left out of the
  // comparison.
  EXPECT_EQ(std::string(bytes.begin() + hdr, bytes.end() - 1),
            " 1.5 x "
            "       ");
}

struct BadCase {
  const char* what;
  std::string csv;
  int line;
  std::string message;
};

TEST(CsvImport, BadTablesAreRefusedWithTheirLine) {
  const std::string wide_text(255, 'w');
  std::string many;
  for (int i = 0; i < 129; ++i) many += (i ? ",c" : "c") + std::to_string(i);
  const BadCase cases[] = {
      {"too many cells", "a,b\n1,2\n1,2,3\n", 3, "too many cells: 3 where the header has 2"},
      {"too few cells", "a,b\n1,2\n\"x\ny\"\n", 3, "too few cells: 1 where the header has 2"},
      {"129 columns", many + "\n", 1, "the header has 129 columns; a table holds at most 128"},
      {"text of 255", "a,b\n1,x\n2," + wide_text + "\n", 3,
       "value in column 2 (B) is too wide: a text field holds at most 254 characters"},
      {"number of 20 digits", "n\n1\n12345678901234567890\n", 3,
       "value in column 1 (N) has 20 characters before its point: a number field holds at most 19 "
       "(--scale writes the column scaled to 0..1)"},
      {"negative number of 19 digits", "n\n-1234567890123456789\n", 2,
       "value in column 1 (N) has 20 characters before its point: a number field holds at most 19 "
       "(--scale writes the column scaled to 0..1)"},
      {"empty file", "", 0, "no header row: the file is empty"},
  };
  for (const BadCase& c : cases) {
    std::vector<DbfFieldDef> fields;
    std::vector<std::vector<std::string>> records;
    CsvError error;
    EXPECT_FALSE(csv_to_table(parse(c.csv), fields, records, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    EXPECT_EQ(error.message, c.message) << c.what;
  }
}

// The largest header allowed; the case of 129 columns above tests the other side of the limit.
TEST(CsvImport, HeaderOf128ColumnsIsAccepted) {
  std::string header, row;
  for (int i = 0; i < 128; ++i) {
    header += (i ? ",c" : "c") + std::to_string(i);
    row += i ? ",1" : "1";
  }
  std::vector<DbfFieldDef> fields;
  std::vector<std::vector<std::string>> records;
  CsvError error;
  ASSERT_TRUE(csv_to_table(parse(header + "\n" + row + "\n"), fields, records, error)) << error.message;
  EXPECT_EQ(fields.size(), 128u);
}

}  // namespace

namespace {

TEST(CsvImport, ExponentsAndDecimalCommasExpandExactly) {
  struct Case {
    const char* text;
    bool decimal_comma;
    const char* plain;  // nullptr: not a number
  };
  // The result is the shortest plain form: leading zeros, trailing decimal zeros and the sign of a
  // zero go, so 1.50e1 is 15 and -0e-3 is 0. With decimal commas on, a point is still accepted,
  // but a second comma is not.
  const Case cases[] = {
      {"1e-04", false, "0.0001"}, {"2.5e+10", false, "25000000000"},
      {"-3E5", false, "-300000"}, {"1.50e1", false, "15"},
      {"0.0e7", false, "0"},      {"-0e-3", false, "0"},
      {"12.5e-1", false, "1.25"}, {"007e2", false, "700"},
      {"1e", false, nullptr},     {"e5", false, nullptr},
      {"1e+", false, nullptr},    {"1e5.5", false, nullptr},
      {"1,5", true, "1.5"},       {"-0,25e1", true, "-2.5"},
      {"1,5", false, nullptr},    {"1.5", true, "1.5"},
      {"1,2,3", true, nullptr},   {"Inf", false, nullptr},
  };
  for (const Case& c : cases) {
    NumberShape shape;
    std::string plain;
    const bool number = csv_number(c.text, shape, &plain, c.decimal_comma);
    EXPECT_EQ(number, c.plain != nullptr) << c.text;
    // A text wrongly accepted has no expected form; without the second test the null pointer would
    // be compared with the string.
    if (!number || c.plain == nullptr) continue;
    EXPECT_EQ(plain, c.plain) << c.text;
    // The reported decimals must match the expanded text and not the cell: 1e-04 has no point but
    // expands to 0.0001, which has 4.
    const size_t point = plain.find('.');
    EXPECT_EQ(shape.decimals, point == std::string::npos ? 0 : static_cast<int>(plain.size() - point - 1))
        << c.text;
  }
}

TEST(CsvImport, BooleansInTheirSpellings) {
  // v starts with the opposite value, so the check passes only if the call really sets it.
  for (const char* t : {"TRUE", "true", "T", "t", "yes", "YES", " True "}) {
    bool v = false;
    EXPECT_TRUE(csv_boolean(t, v) && v) << t;
  }
  for (const char* f : {"FALSE", "F", "no", "No"}) {
    bool v = true;
    EXPECT_TRUE(csv_boolean(f, v) && !v) << f;
  }
  // The single letters t and f count as booleans, but y and n do not, and neither do the digits 1
  // and 0, which are left to be numbers.
  for (const char* other : {"", "1", "0", "y", "n", "TRUEX", "NA"}) {
    bool v;
    EXPECT_FALSE(csv_boolean(other, v)) << other;
  }
}

// The cell that makes a column text is the first that is neither a number
// nor a boolean, or the first of the other kind.
TEST(CsvImport, TheCellThatMakesAColumnTextIsReported) {
  struct Case {
    const char* column;
    const char* note;
  };
  const Case cases[] = {
      {"1\nNA\nabc\n2\n", "column 1 (v) is text from line 4: \"abc\""},
      {"1\nTRUE\n", "column 1 (v) is text from line 3: \"TRUE\""},
      {"TRUE\n1\n", "column 1 (v) is text from line 3: \"1\""},
      {"NA\n\n", "column 1 (v) has no values; it is written as text"},
  };
  for (const Case& c : cases) {
    std::vector<DbfFieldDef> fields;
    std::vector<std::vector<std::string>> records;
    CsvError error;
    CsvImportReport report;
    ASSERT_TRUE(csv_to_table(parse(std::string("v\n") + c.column), fields, records, error, {}, &report));
    EXPECT_EQ(fields[0].type, 'C') << c.column;
    // Fatal, because the next line takes notes[0].
    ASSERT_EQ(report.notes.size(), 1u) << c.column;
    EXPECT_EQ(report.notes[0], c.note);
  }
}

}  // namespace

namespace {

// A missing value in a text column is blank as well, and counted.
TEST(CsvImport, MissingValuesInTextColumnsAreBlank) {
  std::vector<DbfFieldDef> fields;
  std::vector<std::vector<std::string>> records;
  CsvError error;
  CsvImportReport report;
  // The three blanks are the two NA cells and the empty first cell of the last row. The NA in
  // column n leaves it a number column.
  ASSERT_TRUE(csv_to_table(parse("t,n\nabc,1\nNA,NA\n,2\n"), fields, records, error, {}, &report));
  EXPECT_EQ(records, (std::vector<std::vector<std::string>>{{"abc", "1"}, {"", ""}, {"", "2"}}));
  EXPECT_EQ(fields[0].type, 'C');
  EXPECT_EQ(fields[1].type, 'N');
  EXPECT_EQ(report.blank_cells, 3);
}

}  // namespace
