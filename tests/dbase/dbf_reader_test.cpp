/*
 * Opens DBF files from disk, some of them fixtures and some built byte by byte in a temporary
 * directory, and checks what the reader returns and what state it leaves in the table. A test goes
 * through Opened, which opens the table when constructed; dbf_read_record() then makes one record
 * current, and field() copies a field's text out of it, so a record has to be read before its
 * fields mean anything. Several tests rewrite or shorten the file while it is open, to tell what
 * is read anew from what is held in memory. Status 0 is success, 2 a file that cannot be opened,
 * 11 a file refused as a table and 105 a record that cannot be had.
 */
#include "dbase/dbf_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/dbf_bytes.h"

using namespace testing_support;

namespace {

// An opened table that closes itself.
struct Opened {
  DbfTable table;
  int16_t status;
  explicit Opened(const std::string& path) {
    // dbf_open() takes the path from the table itself, so it has to be set before the call.
    table.path = path;
    status = dbf_open(table);
  }
  ~Opened() {
    // Only an open table is closed: one that was refused, or that a test has closed itself, has
    // state 0.
    if (table.state == 1) dbf_close(table);
  }
  std::string field(int i, char* type = nullptr) {
    // A field's length is a single byte in its descriptor, so 255 characters and the terminator
    // are the most that can be copied here.
    char out[256];
    char t = dbf_get_field(table, i, out);
    if (type) *type = t;
    return out;
  }
};

// field counts from 1, and text is the stored text with its padding, as the reader does not trim.
struct Expected {
  int field;
  const char* text;
  char type;
};

struct FixtureCase {
  const char* file;
  uint8_t version;
  int nfields;
  uint32_t records;
  uint32_t record;
  // Lists only the fields to check; it need not cover the whole record.
  std::vector<Expected> fields;
};

class FixtureRead : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureRead, ReadsFieldsAsStored) {
  const FixtureCase& c = GetParam();
  Opened t(dbase_fixture(c.file));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.table.state, 1);
  EXPECT_EQ(t.table.hdr.version, c.version);
  EXPECT_EQ(t.table.nfields, c.nfields);
  EXPECT_EQ(t.table.hdr.records, c.records);
  // Opening reads no record: 0 means that none is current, since record numbers start at 1.
  EXPECT_EQ(t.table.cur_rec, 0u);
  ASSERT_EQ(dbf_read_record(t.table, c.record), 0);
  EXPECT_EQ(t.table.cur_rec, c.record);
  for (const Expected& e : c.fields) {
    char type = 0;
    EXPECT_EQ(t.field(e.field, &type), e.text) << "field " << e.field;
    EXPECT_EQ(type, e.type) << "field " << e.field;
  }
}

// The texts also prove the offsets. In wide.dbf the number names its own place, 4.23 being record
// 4, field 23, so a field read from the wrong position gives a different number.
INSTANTIATE_TEST_SUITE_P(
    IndependentTools, FixtureRead,
    testing::Values(
        FixtureCase{"numbers.dbf",
                    0x03,
                    4,
                    3,
                    1,
                    {{1, "   1.500", 'N'}, {2, "   12", 'N'}, {3, "abc       ", 'C'}, {4, "T", 'L'}}},
        // Record 2 is marked deleted and read like any other.
        FixtureCase{"numbers.dbf", 0x03, 4, 3, 2, {{1, "  -2.250", 'N'}, {2, "   -7", 'N'}, {4, "F", 'L'}}},
        FixtureCase{"numbers.dbf", 0x03, 4, 3, 3, {{1, "   0.125", 'N'}, {4, "?", 'L'}}},
        FixtureCase{"memo.dbf", 0x83, 2, 1, 1, {{1, "  3.50", 'N'}, {2, "         1", 'M'}}},
        FixtureCase{
            "wide.dbf", 0x03, 25, 4, 4, {{1, "  4.01", 'N'}, {23, "  4.23", 'N'}, {25, "  4.25", 'N'}}},
        FixtureCase{"shapelib.dbf",
                    0x03,
                    3,
                    2,
                    2,
                    {{1, "   -0.5000", 'N'}, {2, "second  ", 'C'}, {3, "    -3", 'N'}}}));

TEST(DbfReader, DeletionFlagIsInTheBufferButNotLookedAt) {
  Opened t(dbase_fixture("numbers.dbf"));
  ASSERT_EQ(dbf_read_record(t.table, 2), 0);
  // The buffer starts with the deletion flag, '*' for a deleted record and a blank otherwise.
  // Skipping such records is up to the caller, as the read itself returns 0 for both.
  EXPECT_EQ(t.table.rec_buf[0], '*');
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  EXPECT_EQ(t.table.rec_buf[0], ' ');
}

TEST(DbfReader, FieldNamesAndPlacesFromDescriptors) {
  Opened t(dbase_fixture("numbers.dbf"));
  ASSERT_EQ(t.status, 0);
  EXPECT_STREQ(t.table.fields[0].name.data(), "X");
  EXPECT_STREQ(t.table.fields[3].name.data(), "FLAG");
  // A field's offset counts from the start of the record, where the deletion flag takes byte 0.
  // The lengths 8, 5 and 10 then put the fields at 1, 9, 14 and 24.
  EXPECT_EQ(t.table.fields[0].data, 1);
  EXPECT_EQ(t.table.fields[1].data, 9);
  EXPECT_EQ(t.table.fields[2].data, 14);
  EXPECT_EQ(t.table.fields[3].data, 24);
  EXPECT_EQ(t.table.fields[0].decimals, 3);
}

TEST(DbfReader, RecordNumbersOutsideTheTableLeaveTheBuffer) {
  Opened t(dbase_fixture("numbers.dbf"));
  ASSERT_EQ(dbf_read_record(t.table, 3), 0);  // the last record
  // A number outside the table is turned down before anything is touched, so record 3 stays
  // current and its fields can still be read. 0xFFFFFFFF is the largest number the parameter can
  // carry.
  EXPECT_EQ(dbf_read_record(t.table, 4), 105);
  EXPECT_EQ(dbf_read_record(t.table, 0), 105);
  EXPECT_EQ(dbf_read_record(t.table, 0xFFFFFFFFu), 105);
  EXPECT_EQ(t.table.cur_rec, 3u);
  EXPECT_EQ(t.field(1), "   0.125");
}

TEST(DbfReader, FieldNumbersOutsideTheTableGiveEmptyTextAndZero) {
  Opened t(dbase_fixture("numbers.dbf"));
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  // Starts as something other than 0, so the first check shows that the call returned a type of 0
  // and did not leave the old value.
  char type = 'x';
  EXPECT_EQ(t.field(0, &type), "");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(t.field(-1, &type), "");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(t.field(5, &type), "");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(t.field(4, &type), "T");  // the last field
  EXPECT_EQ(type, 'L');
}

TEST(DbfReader, FieldCountComesFromHeaderLength) {
  TempDir dir;
  auto bytes = dbf_bytes({{"A", 'N', 4}, {"B", 'N', 4}, {"C", 'C', 2}}, {"   1   2xy"});
  // The header length is stored low byte first: 32 bytes, three descriptors of 32 and one
  // terminator make 129.
  ASSERT_EQ(bytes[8] | (bytes[9] << 8), 129);
  Opened t(write_table(dir, "three.dbf", bytes));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.table.nfields, 3);
  // A header longer than its descriptors need counts only whole descriptors.
  put_le16(bytes, 8, 129 + 31);
  // The 31 bytes are inserted as well as declared, so the records still begin where the header
  // says. The length is now 160; without the header and the terminator that leaves 127 bytes,
  // which hold three whole descriptors and not a fourth.
  bytes.insert(bytes.begin() + 129, 31, 0);
  Opened longer(write_table(dir, "longer.dbf", bytes));
  ASSERT_EQ(longer.status, 0);
  EXPECT_EQ(longer.table.nfields, 3);
  ASSERT_EQ(dbf_read_record(longer.table, 1), 0);
  EXPECT_EQ(longer.field(3), "xy");
}

TEST(DbfReader, TableWithoutFieldsOrRecords) {
  TempDir dir;
  Opened t(write_table(dir, "empty.dbf", dbf_bytes({}, {})));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.table.nfields, 0);
  EXPECT_EQ(t.table.hdr.records, 0u);
  // With no records even number 1 is outside the table, and with no fields even field 1 gives an
  // empty text.
  EXPECT_EQ(dbf_read_record(t.table, 1), 105);
  EXPECT_EQ(t.field(1), "");
}

TEST(DbfReader, MissingFileOrDirectoryCannotBeOpened) {
  TempDir dir;
  Opened missing(dir.path() + "nothere.dbf");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.table.state, 0);
  // The path is the directory itself. On Linux fopen can open a directory for reading and only the
  // reads fail, so the reader has to turn this into the same status as a missing file.
  Opened folder(dir.path() + "");
  EXPECT_EQ(folder.status, 2);
}

// Each case spoils a good table; every one is refused with 11 and leaves
// nothing open or allocated.
struct Spoilt {
  const char* what;
  // Lambdas without captures convert to this plain function pointer, so the table of cases can
  // hold them directly.
  void (*spoil)(std::vector<uint8_t>&);
};

class Refused : public testing::TestWithParam<Spoilt> {};

TEST_P(Refused, NotATable) {
  TempDir dir;
  // Sound before it is spoilt: the header is 32 + 2 * 32 + 1 = 97 bytes and a record 1 + 6 + 4 =
  // 11. A refusal therefore comes from the one change that the case makes.
  auto bytes = dbf_bytes({{"A", 'N', 6, 2}, {"B", 'C', 4}}, {"  1.25abcd", " -2.00efgh"});
  GetParam().spoil(bytes);
  Opened t(write_table(dir, "bad.dbf", bytes));
  EXPECT_EQ(t.status, 11);
  EXPECT_EQ(t.table.state, 0);
  EXPECT_EQ(t.table.stream, nullptr);
  EXPECT_EQ(t.table.fields, nullptr);
  EXPECT_EQ(t.table.rec_buf, nullptr);
}

// Several cases sit just past a limit. A record length of 10 is one short of the 11 its fields
// need, and a header length of 32 has no room for the terminator. The cut at 72 bytes falls inside
// the second descriptor. The names become part of the test names, so they may hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Headers, Refused,
    testing::Values(Spoilt{"month0", [](std::vector<uint8_t>& b) { b[2] = 0; }},
                    Spoilt{"dBASEIV", [](std::vector<uint8_t>& b) { b[0] = 0x04; }},
                    Spoilt{"FoxPro", [](std::vector<uint8_t>& b) { b[0] = 0x30; }},
                    Spoilt{"dBASEIVmemo", [](std::vector<uint8_t>& b) { b[0] = 0x8B; }},
                    Spoilt{"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
                    Spoilt{"headerCut", [](std::vector<uint8_t>& b) { b.resize(11); }},
                    Spoilt{"headerLen32", [](std::vector<uint8_t>& b) { put_le16(b, 8, 32); }},
                    Spoilt{"headerLen0", [](std::vector<uint8_t>& b) { put_le16(b, 8, 0); }},
                    Spoilt{"recordLen0", [](std::vector<uint8_t>& b) { put_le16(b, 10, 0); }},
                    Spoilt{"recordLenShort", [](std::vector<uint8_t>& b) { put_le16(b, 10, 10); }},
                    Spoilt{"fieldTooLong", [](std::vector<uint8_t>& b) { b[32 + 32 + 16] = 200; }},
                    Spoilt{"descriptorsCut", [](std::vector<uint8_t>& b) { b.resize(32 + 40); }},
                    Spoilt{"headerLenPastEnd", [](std::vector<uint8_t>& b) { put_le16(b, 8, 65535); }}),
    [](const testing::TestParamInfo<Spoilt>& info) { return std::string(info.param.what); });

TEST(DbfReader, RecordCountPastTheEndOpensWithTheRecordsThatAreThere) {
  TempDir dir;
  auto bytes = dbf_bytes({{"A", 'N', 4}}, {"   1", "   2", "   3"});
  put_le32(bytes, 4, 1000000);
  // The header takes 65 bytes and a record 5, so the file shrinks from 81 bytes to 78. The 13
  // bytes after the header hold two whole records, and that count replaces the million in the
  // header.
  bytes.resize(bytes.size() - 3);  // record 3 cut short, end mark gone
  Opened t(write_table(dir, "cut.dbf", bytes));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.table.hdr.records, 2u);
  ASSERT_EQ(dbf_read_record(t.table, 2), 0);
  EXPECT_EQ(t.field(1), "   2");
  EXPECT_EQ(dbf_read_record(t.table, 3), 105);
  EXPECT_EQ(t.field(1), "   2");
}

TEST(DbfReader, RecordLongerThanItsFieldsOpens) {
  TempDir dir;
  auto bytes = dbf_bytes({{"A", 'N', 4}, {"B", 'N', 4}, {"PAD", 'C', 2}}, {"   1   2--", "   3   4--"});
  // The record length stays 11 while the fields now take only 9 bytes with the flag. Record 2 is
  // found correctly only if the reader steps by the declared length and not by the sum of the
  // fields.
  bytes[32 + 64 + 16] = 0;  // PAD takes nothing: two unused bytes end each record
  Opened t(write_table(dir, "padded.dbf", bytes));
  ASSERT_EQ(t.status, 0);
  ASSERT_EQ(dbf_read_record(t.table, 2), 0);
  EXPECT_EQ(t.field(1), "   3");
  EXPECT_EQ(t.field(2), "   4");
}

TEST(DbfReader, ReadOnlyTableOpensAndIsNeverWritten) {
  TempDir dir;
  std::string path = write_table(dir, "ro.dbf", read_file_bytes(dbase_fixture("numbers.dbf")));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // Taken before the open and compared after the inner block has closed the table, so a write at
  // any point, closing included, would show.
  auto before = read_file_bytes(path);
  {
    Opened t(path);
    ASSERT_EQ(t.status, 0);
    // Opened for reading only, which root's open would not show by itself.
    EXPECT_EQ(fcntl(fileno(t.table.stream), F_GETFL) & O_ACCMODE, O_RDONLY);
    for (uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(dbf_read_record(t.table, n), 0);
  }
  EXPECT_EQ(read_file_bytes(path), before);
}

TEST(DbfReader, EveryReadGoesToTheFile) {
  TempDir dir;
  std::string path = write_table(dir, "live.dbf", dbf_bytes({{"A", 'N', 4}}, {"   1", "   2"}));
  Opened t(path);
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  EXPECT_EQ(t.field(1), "   1");
  {
    // The inner block closes this stream, which flushes the new text to the file before the next
    // read.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(32 + 32 + 1 + 1);  // record 1, after its deletion flag
    f.write("  99", 4);
  }
  // The same record is asked for again. Bytes left in a buffer from the first read would still say
  // 1.
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  EXPECT_EQ(t.field(1), "  99");
}

TEST(DbfReader, FileCutWhileOpenGivesNoRecord) {
  TempDir dir;
  std::string path = write_table(dir, "shrink.dbf", dbf_bytes({{"A", 'N', 4}}, {"   1", "   2"}));
  Opened t(path);
  ASSERT_EQ(t.status, 0);
  // Keeps the 65 bytes of the header, the 5 of record 1 and 2 of record 2. The count taken on
  // opening still says two records, so number 2 is in range and the failure comes from the read
  // itself.
  ASSERT_EQ(truncate(path.c_str(), 32 + 32 + 1 + 5 + 2), 0);
  EXPECT_EQ(dbf_read_record(t.table, 2), 105);
  EXPECT_EQ(t.table.cur_rec, 0u);
}

// Records of 7 bytes: a block holds 9362, so 20,000 records span three.
std::vector<std::string> numbered(int count) { return numbered_records(count, 6); }

TEST(DbfReader, ReadAheadGivesEveryRecordAsReadOneByOne) {
  TempDir dir;
  Opened t(write_table(dir, "many.dbf", dbf_bytes({{"A", 'N', 6}}, numbered(20000))));
  ASSERT_EQ(t.status, 0);
  dbf_set_read_ahead(t.table, true);
  ASSERT_TRUE(t.table.read_ahead);
  // Forward through the table twice, then backwards and at random places.
  std::vector<uint32_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t n = 1; n <= 20000; ++n) order.push_back(n);
  // These numbers try the edges of the blocks: 9362 ends the first, 9363 to 18724 is the second
  // and 18725 starts the third. Going back to 1 and 5 calls for records that lie before the block
  // last used.
  for (uint32_t n : {20000u, 19999u, 9362u, 9363u, 1u, 18725u, 18724u, 5u}) order.push_back(n);
  for (uint32_t n : order) {
    ASSERT_EQ(dbf_read_record(t.table, n), 0) << n;
    ASSERT_EQ(std::stoi(t.field(1)), static_cast<int>(n));
    ASSERT_EQ(t.table.cur_rec, n);
  }
  EXPECT_EQ(dbf_read_record(t.table, 20001), 105);
  // The refused number 20001 has left record 5, the last one read, as the current record.
  EXPECT_EQ(t.table.cur_rec, 5u);
}

// Read ahead, a record is read where the block holds it; the record read
// last stays readable when read-ahead ends, and also when a later block
// read is cut short.
TEST(DbfReader, TheRecordReadAheadIsKeptWhenReadAheadEnds) {
  TempDir dir;
  std::string path = write_table(dir, "many.dbf", dbf_bytes({{"A", 'N', 6}}, numbered(20000)));
  Opened t(path);
  dbf_set_read_ahead(t.table, true);
  ASSERT_EQ(dbf_read_record(t.table, 7), 0);
  // With read-ahead on, record points into the block and not at rec_buf, so code that wants the
  // current record must go through record.
  EXPECT_NE(t.table.record, t.table.rec_buf.get());
  dbf_set_read_ahead(t.table, false);
  // Ending read-ahead has to bring the current record into rec_buf first, or record would point
  // into a block no longer in use.
  EXPECT_EQ(t.table.record, t.table.rec_buf.get());
  EXPECT_EQ(std::stoi(t.field(1)), 7);
  ASSERT_EQ(dbf_read_record(t.table, 8), 0);
  EXPECT_EQ(std::stoi(t.field(1)), 8);
  dbf_set_read_ahead(t.table, true);
  EXPECT_EQ(std::stoi(t.field(1)), 8);  // nothing read yet: still record 8
  ASSERT_EQ(dbf_read_record(t.table, 9362), 0);
  EXPECT_EQ(std::stoi(t.field(1)), 9362);
  // Cuts the file right behind record 9362, the current one, so that nothing of the second block
  // is left to read.
  ASSERT_EQ(truncate(path.c_str(), 32 + 32 + 1 + 7 * 9362), 0);
  EXPECT_EQ(dbf_read_record(t.table, 18724), 105);  // past the block: read again, and gone
  EXPECT_EQ(t.table.record, t.table.rec_buf.get());
}

TEST(DbfReader, ReadAheadReadsEachPassAndEachStartFromTheFile) {
  TempDir dir;
  std::string path = write_table(dir, "live.dbf", dbf_bytes({{"A", 'N', 4}}, {"   1", "   2"}));
  Opened t(path);
  // Changes record 1 behind the reader's back; the stream is local, so its text has reached the
  // file when the call returns.
  auto rewrite_first = [&](const char* text) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(32 + 32 + 1 + 1);
    f.write(text, 4);
  };
  dbf_set_read_ahead(t.table, true);
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  ASSERT_EQ(dbf_read_record(t.table, 2), 0);
  rewrite_first("  77");
  // Back to record 1: a new pass, read again.
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  EXPECT_EQ(t.field(1), "  77");
  rewrite_first("  88");
  dbf_set_read_ahead(t.table, false);
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  EXPECT_EQ(t.field(1), "  88");
  rewrite_first("  99");
  // The block of the first stretch held 77. Starting again must not reuse it, though the table and
  // the record numbers are the same.
  dbf_set_read_ahead(t.table, true);
  ASSERT_EQ(dbf_read_record(t.table, 2), 0);
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  EXPECT_EQ(t.field(1), "  99");
}

TEST(DbfReader, FileCutDuringReadAheadGivesNoRecord) {
  TempDir dir;
  std::string path = write_table(dir, "shrink.dbf", dbf_bytes({{"A", 'N', 6}}, numbered(20000)));
  Opened t(path);
  dbf_set_read_ahead(t.table, true);
  ASSERT_EQ(dbf_read_record(t.table, 1), 0);
  // Cut inside the block's reach: the records after the cut are gone.
  ASSERT_EQ(truncate(path.c_str(), 32 + 32 + 1 + 7 * 10000 + 3), 0);
  ASSERT_EQ(dbf_read_record(t.table, 9362), 0);  // still in the block read before the cut
  // The new block would run from 9363 to 18724, but the file now ends 3 bytes into record 10001.
  // The 638 whole records up to 10000 remain readable.
  ASSERT_EQ(dbf_read_record(t.table, 9363), 0);  // a new block, cut short
  ASSERT_EQ(dbf_read_record(t.table, 10000), 0);
  EXPECT_EQ(dbf_read_record(t.table, 10001), 105);
  // The number is within the count taken on opening, but the read fails, and then no record is
  // current any more. A number outside the table, by contrast, leaves the current record as it
  // was.
  EXPECT_EQ(t.table.cur_rec, 0u);
}

// The table stays open while the program runs a command shell: the shell
// and whatever it starts must not inherit it.
TEST(DbfReader, TheOpenTableIsNotHandedToChildPrograms) {
  Opened t(dbase_fixture("numbers.dbf"));
  ASSERT_EQ(t.status, 0);
  int flags = fcntl(fileno(t.table.stream), F_GETFD);
  // fcntl gives -1 on failure, and -1 has every bit set, so without this check a failed call would
  // pass the test below.
  ASSERT_GE(flags, 0);
  EXPECT_NE(flags & FD_CLOEXEC, 0);
}

TEST(DbfReader, CloseReleasesEverything) {
  Opened t(dbase_fixture("wide.dbf"));
  ASSERT_EQ(t.status, 0);
  // Read-ahead is turned on so that there is a block for the close to release.
  dbf_set_read_ahead(t.table, true);
  ASSERT_NE(t.table.block, nullptr);
  dbf_close(t.table);
  EXPECT_EQ(t.table.state, 0);
  EXPECT_EQ(t.table.stream, nullptr);
  EXPECT_EQ(t.table.fields, nullptr);
  EXPECT_EQ(t.table.rec_buf, nullptr);
  EXPECT_EQ(t.table.block, nullptr);
  EXPECT_FALSE(t.table.read_ahead);
  // A closed table can still be asked for a record: it answers 105, as for a number outside the
  // table.
  EXPECT_EQ(dbf_read_record(t.table, 1), 105);
}

}  // namespace
