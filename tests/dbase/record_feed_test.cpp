/*
 * Ties table fields to float rows through a RecordFeed and checks what each load writes. add is
 * called once for each row and tells whether the field can feed it; load then fills the accepted
 * rows from the record last read, so dbf_read_record has to come first. The expected values come
 * from field_value on the same bytes, with a few literals beside them.
 */
#include "dbase/record_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "support/dbf_bytes.h"

using namespace testing_support;

namespace {

// The constructor uses EXPECT because ASSERT returns from the function, which a constructor
// doesn't allow. The destructor therefore closes only a table whose state says it is open.
struct Opened {
  DbfTable table;
  explicit Opened(const std::string& path) {
    table.path = path;
    EXPECT_EQ(dbf_open(table), 0);
  }
  ~Opened() {
    if (table.state == 1) dbf_close(table);
  }
};

// N, N with decimals, C, L, N: the fields the general conversion reads
// beside the usual ones (an exponent, a logical letter, trailing blanks).
std::vector<uint8_t> five_fields(const std::vector<std::string>& records) {
  return dbf_bytes({{"ONE", 'N', 5}, {"TWO", 'N', 7, 3}, {"NAME", 'C', 3}, {"YES", 'L', 1}, {"FIVE", 'N', 5}},
                   records);
}

TEST(RecordFeed, EachRowGetsItsFieldsValueAndUnusableFieldsFeedNone) {
  TempDir dir;
  Opened t(
      write_table(dir, "five.dbf",
                  five_fields({"  -12  0.250abcT1.5e2", "   7.-.125  xyzF 3   ", "  1e1 -12.50ab ?   -0"})));
  RecordFeed feed;
  feed.clear();
  float rows[7] = {};
  // Field 1 feeds two rows; 3 is text, 0 and 6 do not exist.
  EXPECT_TRUE(feed.add(t.table, 1, &rows[0]));
  EXPECT_TRUE(feed.add(t.table, 2, &rows[1]));
  EXPECT_FALSE(feed.add(t.table, 3, &rows[2]));
  EXPECT_TRUE(feed.add(t.table, 4, &rows[3]));
  EXPECT_TRUE(feed.add(t.table, 5, &rows[4]));
  EXPECT_TRUE(feed.add(t.table, 1, &rows[5]));
  EXPECT_FALSE(feed.add(t.table, 0, &rows[6]));
  EXPECT_FALSE(feed.add(t.table, 6, &rows[6]));
  for (uint32_t r = 1; r <= 3; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    ASSERT_EQ(dbf_read_record(t.table, r), 0);
    // Every row is reset before the load, so a value left from the record before can't pass for a
    // fresh one.
    for (float& v : rows) v = 42.0f;
    feed.load(t.table);
    char type;
    // Rows count from 0 and fields from 1. Rows 2 and 6 are left out because their adds were
    // refused; they must still hold 42.
    for (auto [row, field] : {std::pair{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 1}})
      EXPECT_EQ(rows[row], field_value(dbf_field_bytes(t.table, field, type))) << "row " << row;
    EXPECT_EQ(rows[2], 42.0f);
    EXPECT_EQ(rows[6], 42.0f);
  }
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  feed.load(t.table);
  EXPECT_EQ(rows[0], -12.0f);
  EXPECT_EQ(rows[1], 0.25f);
  EXPECT_EQ(rows[4], 150.0f);
  // Cleared, the feed loads nothing.
  feed.clear();
  rows[0] = 42.0f;
  feed.load(t.table);
  EXPECT_EQ(rows[0], 42.0f);
}

}  // namespace
