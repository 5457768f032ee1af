// Tables in a seeded random order and split in two: a permutation that the
// seed alone decides, and two tables that share out every record once, in
// the proportions asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "dbase/csv_import.h"
#include "dbase/dbf_reader.h"
#include "dbase/import_sidecar.h"
#include "dbase/table_shuffle.h"
#include "dbase/table_split.h"
#include "support/temp_dir.h"

using testing_support::TempDir;

namespace {

const std::string kIris = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/iris.csv";

// Every record of a table, its fields' texts joined.
std::vector<std::string> records_of(const std::string& path) {
  std::vector<std::string> out;
  DbfTable table;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr || dbf_open_stream(table, f) != kDbfOk) return out;
  for (uint32_t r = 1; r <= table.hdr.records; ++r) {
    EXPECT_EQ(dbf_read_record(table, r), kDbfOk);
    out.emplace_back(reinterpret_cast<const char*>(table.record), table.hdr.record_len);
  }
  dbf_close(table);
  return out;
}

std::string import_iris(const TempDir& dir, const std::string& name, std::optional<uint32_t> seed = {}) {
  CsvImportOptions o;
  o.one_hot = {"Species"};
  o.shuffle_seed = seed;
  CsvError error;
  const std::string table = dir.path() + name;
  EXPECT_TRUE(import_csv(kIris, table, o, {2026, 12, 20}, error)) << error.message;
  return table;
}

TEST(TableShuffle, TheOrderIsAPermutationTheSeedAloneDecides) {
  for (uint32_t n : {0u, 1u, 2u, 7u, 150u, 1000u}) {
    const std::vector<uint32_t> a = shuffled_order(n, 42), b = shuffled_order(n, 42),
                                c = shuffled_order(n, 43);
    EXPECT_EQ(a, b) << n;
    std::vector<uint32_t> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i) << n;
    if (n >= 7) {
      EXPECT_NE(a, c) << n;
    }
    const std::vector<uint32_t> places = order_places(a);
    for (uint32_t j = 0; j < n; ++j) EXPECT_EQ(places[a[j]], j);
  }
  // Each record reaches each place about equally often over many seeds.
  std::vector<int> at_first(5, 0);
  for (uint32_t seed = 0; seed < 5000; ++seed) ++at_first[shuffled_order(5, seed)[0]];
  for (int count : at_first) EXPECT_NEAR(count, 1000, 150);
}

// The records written by import --shuffle, by shuffle on a table in file
// order, and the file order put through the seed's order are the same.
TEST(TableShuffle, ImportAndShuffleGiveTheOrderOfTheSeed) {
  TempDir dir;
  const std::string plain = import_iris(dir, "plain.dbf");
  const std::string shuffled = import_iris(dir, "shuffled.dbf", 7);
  std::string error;
  ASSERT_TRUE(dbf_shuffle(plain, dir.path() + "again.dbf", 7, error)) << error;
  const std::vector<std::string> in_order = records_of(plain), a = records_of(shuffled),
                                 b = records_of(dir.path() + "again.dbf");
  ASSERT_EQ(in_order.size(), 150u);
  const std::vector<uint32_t> order = shuffled_order(150, 7);
  ASSERT_EQ(a.size(), 150u);
  for (uint32_t j = 0; j < 150; ++j) EXPECT_EQ(a[j], in_order[order[j]]) << j;
  EXPECT_EQ(a, b);
  // The header is kept and the description goes along, with the seed.
  TableSidecar s;
  bool found = false;
  ASSERT_TRUE(read_sidecar(dir.path() + "again.dbf", s, found, error)) << error;
  ASSERT_TRUE(found);
  EXPECT_EQ(s.shuffle_seed, std::optional<uint32_t>(7));
  EXPECT_EQ(s.fields.size(), 9u);
}

TEST(TableSplit, TablesAreDisjointCompleteAndStratified) {
  TempDir dir;
  const std::string table = import_iris(dir, "iris.dbf");
  const std::vector<std::string> all = records_of(table);
  struct Case {
    double share;
    const char* stratify;
    uint32_t test;
  };
  const Case cases[] = {{0.3, "Species", 45}, {0.3, "", 45}, {0.1, "6", 15}, {0.5, "species", 75}};
  for (const Case& c : cases) {
    SplitOptions o;
    o.test_share = c.share;
    o.seed = 3;
    o.stratify = c.stratify;
    SplitReport report;
    std::string error;
    ASSERT_TRUE(dbf_split(table, dir.path() + "train.dbf", dir.path() + "test.dbf", o, report, error))
        << error;
    const std::vector<std::string> train = records_of(dir.path() + "train.dbf"),
                                   test = records_of(dir.path() + "test.dbf");
    EXPECT_EQ(test.size(), c.test) << c.stratify;
    EXPECT_EQ(report.test, c.test);
    // Every record once, in one table or the other: the record number
    // column makes each record unique.
    std::multiset<std::string> both(train.begin(), train.end());
    both.insert(test.begin(), test.end());
    EXPECT_EQ(both, std::multiset<std::string>(all.begin(), all.end())) << c.stratify;
    EXPECT_EQ(std::set<std::string>(both.begin(), both.end()).size(), 150u);
    if (std::string(c.stratify).empty()) continue;
    // Each species in the test table as in the whole: a third.
    std::map<std::string, int> species;
    for (const std::string& r : test) ++species[r.substr(r.find_first_of("sv"), 4)];
    for (const auto& [name, count] : species) EXPECT_EQ(count * 3, static_cast<int>(c.test)) << name;
  }
  // The same seed gives the same tables; another seed other ones.
  SplitOptions o;
  o.test_share = 0.3;
  o.seed = 3;
  SplitReport report;
  std::string error;
  ASSERT_TRUE(dbf_split(table, dir.path() + "a.dbf", dir.path() + "b.dbf", o, report, error));
  ASSERT_TRUE(dbf_split(table, dir.path() + "c.dbf", dir.path() + "d.dbf", o, report, error));
  EXPECT_EQ(records_of(dir.path() + "b.dbf"), records_of(dir.path() + "d.dbf"));
  o.seed = 4;
  ASSERT_TRUE(dbf_split(table, dir.path() + "c.dbf", dir.path() + "d.dbf", o, report, error));
  EXPECT_NE(records_of(dir.path() + "b.dbf"), records_of(dir.path() + "d.dbf"));
}

TEST(TableSplit, RefusalsNameWhatIsWrong) {
  TempDir dir;
  const std::string table = import_iris(dir, "iris.dbf");
  struct Case {
    double share;
    const char* stratify;
    std::string message;
  };
  const Case cases[] = {
      {0.001, "", "--test 0.001000 of 150 records leaves the test table empty"},
      {0.999, "", "--test 0.999000 of 150 records leaves the training table empty"},
      {1.5, "", "--test takes a share of the records between 0 and 1, such as 0.2"},
      {0.3, "KIND", "--stratify: " + table + " has no field \"KIND\""},
  };
  for (const Case& c : cases) {
    SplitOptions o;
    o.test_share = c.share;
    o.stratify = c.stratify;
    SplitReport report;
    std::string error;
    EXPECT_FALSE(dbf_split(table, dir.path() + "train.dbf", dir.path() + "test.dbf", o, report, error));
    EXPECT_EQ(error, c.message);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "train.dbf")) << c.message;
  }
}

}  // namespace
