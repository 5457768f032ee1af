// Tables made of another table's records, chosen and ordered by number:
// the header and field descriptors as they were, the record count of the
// new table, and each record's bytes untouched. Only the list of records
// is held in memory; each record is read from the file when its turn comes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/replace_file.h"
#include "dbase/dbf_reader.h"

struct DbfSource {
  int fd = -1;
  DbfHeader hdr;
  std::string header;  // the header's bytes, up to the first record
  std::vector<DbfField> fields;
  ~DbfSource();
};

// Opens path as a table to copy from; false with the reason.
bool dbf_source_open(DbfSource& source, const std::string& path, std::string& error);
// Calls fn(r, bytes) for every record r (0-based) in order, its bytes read
// in blocks; false when a block cannot be read.
bool dbf_source_each(const DbfSource& source, const std::function<void(uint32_t, const char*)>& fn);
// Writes the records listed (0-based, in the order given) to a new file for
// path, left pending: the caller commits or aborts it.
bool dbf_copy_records(const DbfSource& source, const std::vector<uint32_t>& records, PendingReplace& pending,
                      const std::string& path, std::string& error);
