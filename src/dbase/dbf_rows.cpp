/*
 * Feeds a dBASE III table to a callback as though it were CSV: a row of field names first, then
 * the records. A single CsvRow is refilled for each call, so a callback that keeps cells must copy
 * them.
 */
#include "dbase/dbf_rows.h"

#include <algorithm>

#include "core/regular_file.h"
#include "dbase/dbf_copy.h"
#include "dbase/dbf_reader.h"

bool is_dbf_file(const std::string& path) {
  std::FILE* f = fopen_regular(path.c_str());
  if (f == nullptr) return false;
  uint8_t raw[kDbfHeaderBytes];
  const bool read = std::fread(raw, 1, sizeof raw, f) == sizeof raw;
  std::fclose(f);
  return read && dbf_is_dbase3(dbf_decode_header(raw));
}

bool each_dbf_row(const std::string& path, CsvError& error,
                  const std::function<bool(const CsvRow&)>& row_fn) {
  DbfSource source;
  std::string why;
  if (!dbf_source_open(source, path, why)) {
    error = {0, why};
    return false;
  }
  CsvRow row;
  row.line = 1;
  for (const DbfField& f : source.fields) row.cells.emplace_back(f.name.data());
  if (!row_fn(row)) return false;
  // Record n stands on "line" n + 1, after the header, as in the CSV it came from.
  bool ok = true;
  const bool read = dbf_source_each(source, [&](uint32_t r, const char* record) {
    // This callback returns nothing that could end the walk, so once row_fn has refused a row the
    // later records are passed over here.
    if (!ok) return;
    row.line = static_cast<int>(std::min<uint32_t>(r, 0x7FFFFFFE)) + 2;
    // Each cell's text goes into the room the cell already has.
    for (std::size_t i = 0; i < source.fields.size(); ++i) {
      const DbfField& f = source.fields[i];
      if (f.data + f.length <= source.hdr.record_len)
        row.cells[i].assign(dbf_trimmed(std::string_view(record + f.data, f.length)));
      else
        row.cells[i].clear();
    }
    ok = row_fn(row);
  });
  // A refusal by row_fn leaves error untouched, so a reason the callback stored there survives.
  if (!read && ok) error = {0, "its records cannot be read"};
  return ok && read;
}
