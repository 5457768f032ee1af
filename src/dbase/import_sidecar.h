// The description of an imported table, kept beside it as TABLE.dbf.json:
// where each field came from (its CSV column, the scaling range, the
// one-hot level) and what the import found (blanks, rounded cells), so that
// new data can be imported like it and outputs read in the data's units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DbfTable;

// One column of the CSV as the import treated it.
struct SidecarColumn {
  int column = 0;      // 1-based place in the CSV imported; 0 when it lacked the column
  std::string header;  // the header cell, blanks around it trimmed
  std::string kind;    // "number", "logical", "text" or "empty"
  int64_t blanks = 0;
  int64_t rounded = 0;  // numbers rounded to the field's decimals
  bool scaled = false;
  double min = 0.0, max = 0.0;  // the scaling range, when scaled
  bool one_hot = false;
  std::vector<std::string> levels;  // one field per level, in this order
};

// One field of the table.
struct SidecarField {
  std::string name;
  char type = 'N';
  int width = 1;
  int decimals = 0;
  int source = 0;     // 1-based index into the columns
  std::string role;   // "value", "scaled" or "one-hot"
  std::string level;  // the level a one-hot field marks
};

struct TableSidecar {
  std::string source;  // the CSV's file name
  std::string like;    // the table whose description the import followed, if any
  int64_t records = 0;
  int64_t dropped_rows = 0;  // left out by --drop-blank
  std::optional<uint32_t> shuffle_seed;
  double scale_lo = 0.0, scale_hi = 1.0;
  bool logical_as_number = false;
  std::vector<SidecarColumn> columns;
  std::vector<SidecarField> fields;
};

// The file that describes table_path.
std::string sidecar_path(const std::string& table_path);
// Whether the description's name fits beside table_path: a table whose
// name is as long as the system allows has no room for ".json".
bool sidecar_fits(const std::string& table_path);
// The JSON text of a description.
std::string sidecar_json(const TableSidecar& sidecar);
// The description in text; false, with the reason, when it is not one.
bool parse_sidecar(const std::string& text, TableSidecar& sidecar, std::string& error);
// Reads the description of table_path. Absent is not an error: found is
// then false. False, with the reason, when the file is there but unreadable
// or not a description.
bool read_sidecar(const std::string& table_path, TableSidecar& sidecar, bool& found, std::string& error);
// Writes it beside table_path, as every file is replaced.
bool write_sidecar(const std::string& table_path, const TableSidecar& sidecar, std::string& error);
// False, with the reason, when the description's fields are not the open
// table's (names and types, in order): it then belongs to another table.
bool sidecar_matches(const TableSidecar& sidecar, const DbfTable& table, std::string& why);
// The description of a table that must have one (import --like): false,
// with the reason, when it is missing, unreadable or another table's.
bool read_table_description(const std::string& table_path, TableSidecar& sidecar, std::string& error);
// The scaled value v of a field read back in the data's units.
double sidecar_descale(const TableSidecar& sidecar, const SidecarColumn& column, double v);
