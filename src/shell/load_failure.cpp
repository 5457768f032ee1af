/*
 * Finds the words for a load that has already failed. An unreadable file is reported first; after
 * that a net can only be called no net file, while a table is opened once more to tell a wrong
 * format from a lack of memory.
 */
#include "shell/load_failure.h"

#include "dbase/dbf_reader.h"
#include "tui/utilities.h"

std::string why_net_not_loaded(const std::string& path) {
  std::string why = why_unreadable(path);
  return why.empty() ? "not a net file" : why;
}

std::string why_table_not_loaded(const std::string& path) {
  DbfTable table;
  table.path = path;
  std::string why = why_unreadable(path);
  if (!why.empty()) return why;
  const int16_t status = dbf_open(table);
  if (status == kDbfOk) {
    // This open was only a probe, so it is undone here.
    dbf_close(table);
    return "cannot be read";
  }
  if (status == kDbfNotTable) return "not a dBASE III table";
  if (status == kDbfNoMemory) return "no memory for its fields or its record";
  return "cannot be read";
}
