// CSV import: any text is refused or becomes a table that reads back, with
// the dBASE reader, as exactly the values it was made from.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/csv_import.h"
#include "dbase/dbf_reader.h"
#include "dbase/dbf_writer.h"
#include "fuzz_session.h"

namespace {
// Gives a value as the record holds it, padded to the field's width: at length 5, "42" becomes "
// 42" in an N field and "42   " in others. The value must not be longer than the field, because
// the unsigned subtraction would wrap.
std::string stored(const std::string& value, const DbfFieldDef& f) {
  const std::size_t width = static_cast<std::size_t>(f.length);
  const std::string pad(width - value.size(), ' ');
  return f.type == 'N' ? pad + value : value + pad;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the delimiter, as --delimiter would.
  static const char kDelimiters[] = {',', ';', '\t', '|'};
  // A first byte of 6 gives 6 % 4 = 2, the tab.
  const char delimiter = kDelimiters[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<CsvRow> rows;
  CsvError error;
  std::vector<DbfFieldDef> fields;
  std::vector<std::vector<std::string>> records;
  // Refusal is a valid outcome and ends the run; once both steps accept the text, every later
  // mismatch is a finding.
  if (!csv_parse(text, delimiter, rows, error) || !csv_to_table(rows, fields, records, error)) return 0;
  std::vector<uint8_t> bytes;
  std::string why;
  if (!dbf_build(fields, records, DbfDate{2000, 1, 1}, bytes, why))
    fuzzing::finding("an accepted CSV does not build");

  std::FILE* stream = fuzzing::memory_file(bytes.data(), bytes.size());
  if (stream == nullptr) return 0;
  DbfTable table;
  if (dbf_open_stream(table, stream) != kDbfOk) fuzzing::finding("an imported table does not open");
  // Checked before the loop, which indexes fields and records by the table's own counts.
  if (table.nfields != fields.size() || table.hdr.records != records.size())
    fuzzing::finding("an imported table has other fields or records");
  char value[256];
  // The reader counts records and fields from 1, the vectors from 0, hence the - 1 below.
  for (uint32_t r = 1; r <= table.hdr.records; ++r) {
    if (dbf_read_record(table, r) != kDbfOk) fuzzing::finding("an imported record does not read");
    for (int f = 1; f <= table.nfields; ++f) {
      const char type = dbf_get_field(table, f, value);
      const DbfFieldDef& def = fields[static_cast<std::size_t>(f - 1)];
      if (type != def.type || std::strncmp(table.fields[f - 1].name.data(), def.name.c_str(), 11) != 0)
        fuzzing::finding("an imported field reads back with another name or type");
      // Taking the full field width compares the padding too, so a number padded on the wrong side
      // is caught.
      if (std::string(value, static_cast<std::size_t>(def.length)) != stored(records[r - 1][f - 1], def))
        fuzzing::finding("an imported value reads back otherwise");
    }
  }
  dbf_close(table);
  return 0;
}
