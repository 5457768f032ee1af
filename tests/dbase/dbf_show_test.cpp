/*
 * Checks the text listing that dbf_show makes of a dBASE III table. Each test builds the table in
 * memory with dbf_build, patches or cuts its bytes where it needs an unusual file, writes them to
 * t.dbf in a TempDir and compares the listing or the error text. A file that ends among its
 * records is still listed, while a header that does not hold together is refused.
 */
#include <gtest/gtest.h>

#include "dbase/dbf_show.h"
#include "dbase/dbf_writer.h"
#include "support/temp_dir.h"

using testing_support::TempDir;

namespace {

// The offsets in the tests rest on this layout: 97 header bytes (32, two descriptors of 32, one
// closing byte), three records of 9 bytes (flag, 3, 5) and one end marker, 125 in all.
std::string table_bytes() {
  std::vector<uint8_t> b;
  std::string error;
  EXPECT_TRUE(dbf_build({{"LONG_NAME1", 'C', 3, 0}, {"V", 'N', 5, 2}},
                        {{"a\nb", "1.25"}, {"xyz", "-2"}, {"", ""}}, {1999, 7, 4}, b, error));
  return std::string(b.begin(), b.end());
}

TEST(DbfShow, MarksDeletedRecordsAndKeepsControlBytesOffTheLines) {
  TempDir dir;
  std::string b = table_bytes();
  // Byte 97 + 9 = 106, just past the first record.
  b[32 + 2 * 32 + 1 + 9] = '*';  // the second record's deletion flag
  dir.write("t.dbf", b);
  std::string out, error;
  ASSERT_TRUE(dbf_show(dir.path() + "t.dbf", out, error)) << error;
  EXPECT_EQ(out, dir.path() +
                     "t.dbf: dBASE III table, updated 1999-07-04, 3 records, 2 fields\n"
                     "\n"
                     "Field  Name        Type  Width  Dec\n"
                     "    1  LONG_NAME1  C         3    0\n"
                     "    2  V           N         5    2\n"
                     "\n"
                     "Record  1:LONG_NAME1  2:V\n"
                     "     1  a.b            1.25\n"
                     "     2* xyz              -2\n"
                     "     3\n");
}

// Text from a UTF-8 CSV lines up by the characters a terminal shows, not by
// its bytes.
TEST(DbfShow, Utf8TextLinesUpByCharacters) {
  TempDir dir;
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(dbf_build({{"NAME", 'C', 8, 0}, {"V", 'N', 1, 0}},
                        {{"Gr\xC3\xB6\xC3\x9F"
                          "e",
                          "1"},
                         {"plain", "2"}},
                        {2026, 1, 2}, b, error));
  dir.write("t.dbf", std::string(b.begin(), b.end()));
  std::string out;
  ASSERT_TRUE(dbf_show(dir.path() + "t.dbf", out, error)) << error;
  // The first name is 5 characters in 7 bytes; padding by bytes would put its 1 two columns left
  // of the 2 below it.
  EXPECT_NE(out.find("Record  1:NAME    2:V\n"
                     "     1  Gr\xC3\xB6\xC3\x9F"
                     "e     1\n"
                     "     2  plain     2\n"),
            std::string::npos)
      << out;
}

TEST(DbfShow, TableCutShortListsTheRecordsThatAreThere) {
  TempDir dir;
  const std::string b = table_bytes();
  // Ten bytes are the whole third record and the end marker, so the file stops exactly after
  // record 2 while its header still counts 3.
  dir.write("t.dbf", b.substr(0, b.size() - 10));
  std::string out, error;
  ASSERT_TRUE(dbf_show(dir.path() + "t.dbf", out, error)) << error;
  EXPECT_NE(out.find("     2  xyz              -2\n(the file ends before record 3)\n"), std::string::npos)
      << out;
}

TEST(DbfShow, RefusesWhatIsNoTable) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  std::string later_version = table_bytes();
  later_version[0] = 0x04;
  std::string no_month = table_bytes();
  no_month[2] = 0;
  std::string fields_too_long = table_bytes();
  // Only the low byte needs changing, as the length of 9 leaves the high byte 0.
  fields_too_long[10] = 3;  // record length 3 for fields of 8 bytes
  const Case cases[] = {
      {"empty file", "", "not a dBASE III table"},
      {"later version", later_version, "not a dBASE III table"},
      {"update month 0", no_month, "not a dBASE III table"},
      {"header past the end", table_bytes().substr(0, 40), "not a dBASE III table (header length 97)"},
      {"fields longer than the record", fields_too_long, "the fields add up to more than the record length"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("t.dbf", c.bytes);
    std::string out, error;
    EXPECT_FALSE(dbf_show(dir.path() + "t.dbf", out, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
