/*
 * Finds out why a load failed by examining the file again after the event. Both functions take a
 * non-empty answer from why_unreadable as final, and otherwise judge the content: a net by its
 * leading tag, a table by what dbf_open reports.
 */
#include "shell/load_failure.h"

#include <cstdio>

#include "core/regular_file.h"
#include "dbase/dbf_reader.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_layout.h"
#include "tui/utilities.h"

std::string why_net_not_loaded(const std::string& path) {
  std::string why = why_unreadable(path);
  if (!why.empty()) return why;
  // A file with a net's tag holds a net the program cannot use.
  uint8_t tag[kTagSize] = {};
  if (std::FILE* f = fopen_regular(path.c_str())) {
    const std::size_t got = std::fread(tag, 1, sizeof tag, f);
    std::fclose(f);
    // A short file fills only part of the tag, so net_kind is told how many bytes were read.
    if (net_kind(tag, got) != NetKind::None)
      return "not a net this program can use (a Kohonen grid beyond 22 x 50, or a row, layer or step index "
             "outside the net)";
  }
  return "not a net file";
}

std::string why_table_not_loaded(const std::string& path) {
  DbfTable table;
  table.path = path;
  std::string why = why_unreadable(path);
  if (!why.empty()) return why;
  const int16_t status = dbf_open(table);
  // The table opens, so the cause lies further on; it was opened only to ask and is closed again.
  if (status == kDbfOk) {
    dbf_close(table);
    return "cannot be read";
  }
  if (status == kDbfNotTable) return "not a dBASE III table";
  if (status == kDbfNoMemory) return "no memory for its fields or its record";
  return "cannot be read";
}
