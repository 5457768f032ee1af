/*
 * Checks the table writer at two levels: dbf_build, which turns fields, records and a date into
 * bytes or an error text, and dbf_write, which puts those bytes into a file. The layout is checked
 * byte by byte once; the file tests then use dbf_build's result as their reference. The failure
 * tests look at the directory as well as the return value, since a failed write must leave the old
 * target and no extra file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dbase/dbf_writer.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::file_contents;
using testing_support::TempDir;

namespace {

// The lengths fix the offsets used below: a record is 1 + 4 + 5 = 10 bytes, its values in the
// order of these fields.
const std::vector<DbfFieldDef> kFields = {{"X", 'N', 4, 1}, {"NAME", 'C', 5, 0}};
const std::vector<std::vector<std::string>> kRecords = {{"1.5", "ab"}, {"-2", ""}};
const DbfDate kDate{2026, 12, 20};

std::vector<std::string> dir_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  // Directory iteration has no fixed order; sorting lets the tests compare the whole list, so a
  // leftover file of any name shows up.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DbfWriter, LaysOutHeaderDescriptorsRecordsAndEndMarker) {
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(dbf_build(kFields, kRecords, kDate, b, error)) << error;
  const size_t hdr = 32 + 2 * 32 + 1;
  const size_t rec = 1 + 4 + 5;
  // 97 header bytes, two records of 10 and the end marker make 118.
  ASSERT_EQ(b.size(), hdr + 2 * rec + 1);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(b[1], 126);  // 2026 - 1900
  EXPECT_EQ(b[2], 12);
  EXPECT_EQ(b[3], 20);
  // Counts and lengths are stored low byte first: four bytes for the record count, two each for
  // the header and record lengths.
  EXPECT_EQ(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24, 2);
  EXPECT_EQ(b[8] | b[9] << 8, static_cast<int>(hdr));
  EXPECT_EQ(b[10] | b[11] << 8, static_cast<int>(rec));
  for (size_t i = 12; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
  // Second descriptor: the name padded with zero bytes, type, length, decimals.
  const std::string d2(b.begin() + 64, b.begin() + 96);
  // The explicit length 11 keeps the zero bytes; without it the expected string would end after
  // NAME.
  EXPECT_EQ(d2.substr(0, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(d2[11], 'C');
  EXPECT_EQ(d2[16], 5);
  EXPECT_EQ(d2[17], 0);
  EXPECT_EQ(b[32 + 17], 1);  // decimals of X
  EXPECT_EQ(b[hdr - 1], 0x0D);
  // Numbers right-aligned, texts left-aligned, blank when empty; flag blank.
  EXPECT_EQ(std::string(b.begin() + hdr, b.begin() + hdr + 2 * rec),
            "  1.5ab   "
            "   -2     ");
  EXPECT_EQ(b.back(), 0x1A);
}

TEST(DbfWriter, RefusesWhatTheLayoutCannotHold) {
  struct Case {
    const char* what;
    std::vector<DbfFieldDef> fields;
    std::vector<std::vector<std::string>> records;
    DbfDate date;
  };
  // Each case breaks one rule and is otherwise valid. In the decimals case the point and 2
  // decimals already fill the 3 characters, leaving none for a digit before the point. Year 2156
  // would need 256 in the single byte that holds the year less 1900. 2024 is a leap year, but its
  // February still ends at 29.
  const Case cases[] = {
      {"value wider than its field", {{"X", 'C', 2, 0}}, {{"abc"}}, kDate},
      {"name of 11 characters", {{"ABCDEFGHIJK", 'C', 2, 0}}, {}, kDate},
      {"no fields", {}, {}, kDate},
      {"129 fields", std::vector<DbfFieldDef>(129, {"F", 'C', 1, 0}), {}, kDate},
      {"text field of 255", {{"X", 'C', 255, 0}}, {}, kDate},
      {"number field of 20", {{"X", 'N', 20, 0}}, {}, kDate},
      {"decimals without room for the point", {{"X", 'N', 3, 2}}, {}, kDate},
      {"missing value", {{"X", 'C', 2, 0}, {"Y", 'C', 2, 0}}, {{"a"}}, kDate},
      {"year 2156", {{"X", 'C', 2, 0}}, {}, {2156, 1, 1}},
      {"30 February", {{"X", 'C', 2, 0}}, {}, {2024, 2, 30}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_FALSE(dbf_build(c.fields, c.records, c.date, b, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(DbfWriter, ParsesHeaderDates) {
  DbfDate d;
  EXPECT_TRUE(dbf_parse_date("20240229", d));
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  // Both ends of the year range are tried: 1899 would be -1 and 2156 would be 256 in the year
  // byte. 2023 has no 29 February, and the text must be exactly eight digits.
  for (const char* bad : {"20230229", "2024-2-29", "18991231", "21560101", "20241301", "2024010", ""})
    EXPECT_FALSE(dbf_parse_date(bad, d)) << bad;
}

TEST(DbfWriter, ReplacesTheTargetAndLeavesNothingElse) {
  TempDir dir;
  dir.write("t.dbf", "old");
  std::string error;
  ASSERT_TRUE(dbf_write(dir.path() + "t.dbf", kFields, kRecords, kDate, error)) << error;
  std::vector<uint8_t> expect;
  ASSERT_TRUE(dbf_build(kFields, kRecords, kDate, expect, error));
  // The old contents are shorter than the new table, so equality also shows that nothing of them
  // stays in front of or behind it.
  EXPECT_EQ(file_contents(dir.path() + "t.dbf"), std::string(expect.begin(), expect.end()));
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"t.dbf"});
}

TEST(DbfWriter, FailedRenameRemovesTheNewFile) {
  TempDir dir;
  dir.make_dir("t.dbf");  // a directory cannot be replaced by a file
  std::string error;
  EXPECT_FALSE(dbf_write(dir.path() + "t.dbf", kFields, kRecords, kDate, error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  // The one entry left is the directory itself, so the file written for the rename is gone.
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"t.dbf"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "t.dbf"));
}

TEST(DbfWriter, BadValueWritesNothing) {
  TempDir dir;
  dir.write("t.dbf", "old");
  std::string error;
  // The value has 8 characters for a field of 1, so building the bytes fails, and this has to
  // happen before the target is touched.
  EXPECT_FALSE(dbf_write(dir.path() + "t.dbf", {{"X", 'C', 1, 0}}, {{"too wide"}}, kDate, error));
  EXPECT_EQ(file_contents(dir.path() + "t.dbf"), "old");
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"t.dbf"});
}

TEST(DbfWriter, MissingDirectoryIsReported) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(dbf_write(dir.path() + "no/such/t.dbf", kFields, kRecords, kDate, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(DbfWriter, NewTableGetsTheUsualPermissions) {
  TempDir dir;
  // The mask belongs to the process and is inherited from whoever starts the tests; fixing it at
  // 022 makes the expected mode 0666 without 022, that is 0644, everywhere.
  const mode_t old_mask = umask(022);
  std::string error;
  ASSERT_TRUE(dbf_write(dir.path() + "t.dbf", kFields, kRecords, kDate, error)) << error;
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat((dir.path() + "t.dbf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
