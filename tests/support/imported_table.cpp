/*
 * Imports CSV into a table file and reads table files back into plain values that a test can
 * compare. import_table calls the importer with a fixed date, then hands the written file to
 * read_table, which goes through the table reader record by record.
 */
#include "support/imported_table.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "dbase/dbf_reader.h"

namespace testing_support {

namespace {
// Blanks inside the text stay; a text of nothing but blanks becomes "".
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}
}  // namespace

Table read_table(const std::string& path) {
  Table t;
  DbfTable table;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr || dbf_open_stream(table, f) != kDbfOk) return t;
  for (int i = 0; i < table.nfields; ++i) {
    const DbfField& d = table.fields[i];
    t.fields.push_back({d.name.data(), d.type, d.length, d.decimals});
  }
  char text[256];
  // The reader counts records and fields from 1, while table.fields is indexed from 0.
  for (uint32_t r = 1; r <= table.hdr.records; ++r) {
    EXPECT_EQ(dbf_read_record(table, r), kDbfOk);
    std::vector<std::string> rec;
    for (int i = 1; i <= table.nfields; ++i) {
      dbf_get_field(table, i, text);
      rec.push_back(trimmed(text));
    }
    t.records.push_back(rec);
  }
  dbf_close(table);
  return t;
}

Imported import_table(const std::string& csv, const std::string& table, const CsvImportOptions& options) {
  Imported im;
  im.ok = import_csv(csv, table, options, {2026, 12, 20}, im.error, &im.report);
  // After a failed import the table stays empty and error is there to look at.
  if (im.ok) im.table = read_table(table);
  return im;
}

}  // namespace testing_support
