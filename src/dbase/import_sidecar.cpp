/*
 * Turns the description of an imported table into JSON and back, and checks that a description
 * belongs to a given table. Writing runs from sidecar_json into replace_file; reading runs from
 * read_sidecar into parse_sidecar, which builds the columns before the fields because a field
 * refers to its column by index. The parsing helpers throw Bad with a reason, and parse_sidecar
 * turns that into a false result and an error text. read_table_description is the strict path: the
 * description must exist and must agree with the fields of the table itself.
 */
#include "dbase/import_sidecar.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/regular_file.h"
#include "core/replace_file.h"
#include "dbase/dbf_reader.h"

namespace {
using Json = nlohmann::ordered_json;

constexpr const char* kFormat = "brevilon table";
constexpr int kVersion = 1;
// A description is small; anything much larger is not one.
constexpr std::size_t kLargest = 4 << 20;

// Thrown by the helpers below when a value breaks the format. parse_sidecar catches it, so a
// helper called outside its try block would let it escape.
struct Bad {
  std::string why;
};

// The object test comes first so that a list or a number in an object's place is reported with its
// position. The result refers into j and is valid only as long as j is.
const Json& member(const Json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) throw Bad{where + " has no \"" + key + "\""};
  return j.at(key);
}

std::string text_of(const Json& j, const char* key, const std::string& where) {
  const Json& v = member(j, key, where);
  if (!v.is_string()) throw Bad{where + "/" + key + " is not a text"};
  return v.get<std::string>();
}

// A fraction is refused even when it is whole, since the library holds 3.0 as a floating-point
// number. An integer above INT64_MAX is held unsigned and turns negative in get<int64_t>; it is
// then below lo, which is at least 0 in every call here.
int64_t whole_of(const Json& j, const char* key, const std::string& where, int64_t lo, int64_t hi) {
  const Json& v = member(j, key, where);
  if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
    throw Bad{where + "/" + key + " is not a whole number in " + std::to_string(lo) + ".." +
              std::to_string(hi)};
  return v.get<int64_t>();
}

double number_of(const Json& j, const char* key, const std::string& where) {
  const Json& v = member(j, key, where);
  if (!v.is_number()) throw Bad{where + "/" + key + " is not a number"};
  return v.get<double>();
}

bool flag_of(const Json& j, const char* key, const std::string& where) {
  const Json& v = member(j, key, where);
  if (!v.is_boolean()) throw Bad{where + "/" + key + " is not true or false"};
  return v.get<bool>();
}

Json column_json(const SidecarColumn& c) {
  Json j;
  j["column"] = c.column;
  j["header"] = c.header;
  j["kind"] = c.kind;
  j["blanks"] = c.blanks;
  j["rounded"] = c.rounded;
  // The nested pairs become an object because each starts with a string. There is no separate flag
  // in the file: column_from sets scaled when it finds this key, and one_hot when it finds
  // "levels".
  if (c.scaled) j["scaled"] = {{"min", c.min}, {"max", c.max}};
  if (c.one_hot) j["levels"] = c.levels;
  return j;
}

SidecarColumn column_from(const Json& j, const std::string& where) {
  SidecarColumn c;
  c.column = static_cast<int>(whole_of(j, "column", where, 0, 1 << 20));
  c.header = text_of(j, "header", where);
  c.kind = text_of(j, "kind", where);
  if (c.kind != "number" && c.kind != "logical" && c.kind != "text" && c.kind != "empty")
    throw Bad{where + "/kind is not \"number\", \"logical\", \"text\" or \"empty\""};
  c.blanks = whole_of(j, "blanks", where, 0, INT64_MAX);
  c.rounded = whole_of(j, "rounded", where, 0, INT64_MAX);
  if (j.contains("scaled")) {
    const Json& s = j.at("scaled");
    c.scaled = true;
    c.min = number_of(s, "min", where + "/scaled");
    c.max = number_of(s, "max", where + "/scaled");
    // Equal bounds are accepted: the range then has no width, and sidecar_descale gives min for
    // every finite v.
    if (c.max < c.min) throw Bad{where + "/scaled has its maximum below its minimum"};
  }
  if (j.contains("levels")) {
    const Json& l = j.at("levels");
    if (!l.is_array()) throw Bad{where + "/levels is not a list"};
    c.one_hot = true;
    for (const Json& v : l) {
      if (!v.is_string()) throw Bad{where + "/levels holds something other than texts"};
      c.levels.push_back(v.get<std::string>());
    }
  }
  return c;
}

Json field_json(const SidecarField& f, int number) {
  Json j;
  j["field"] = number;
  j["name"] = f.name;
  j["type"] = std::string(1, f.type);
  j["width"] = f.width;
  j["decimals"] = f.decimals;
  j["source"] = f.source;
  j["role"] = f.role;
  if (f.role == "one-hot") j["level"] = f.level;
  return j;
}

SidecarField field_from(const Json& j, const std::string& where, int number, std::size_t columns) {
  SidecarField f;
  // The stored number must agree with the place in the list, so an entry moved or removed by hand
  // is reported instead of silently shifting the fields after it.
  if (whole_of(j, "field", where, 1, 255) != number)
    throw Bad{where + "/field is not " + std::to_string(number)};
  f.name = text_of(j, "name", where);
  if (f.name.empty() || f.name.size() > 10) throw Bad{where + "/name is not 1 to 10 characters"};
  const std::string type = text_of(j, "type", where);
  if (type != "N" && type != "L" && type != "C") throw Bad{where + "/type is not \"N\", \"L\" or \"C\""};
  f.type = type[0];
  f.width = static_cast<int>(whole_of(j, "width", where, 1, 254));
  f.decimals = static_cast<int>(whole_of(j, "decimals", where, 0, 15));
  // The upper bound makes source - 1 a valid index into the columns. Without columns the range is
  // 1..0, so every source is refused.
  f.source = static_cast<int>(whole_of(j, "source", where, 1, static_cast<int64_t>(columns)));
  f.role = text_of(j, "role", where);
  if (f.role != "value" && f.role != "scaled" && f.role != "one-hot")
    throw Bad{where + "/role is not \"value\", \"scaled\" or \"one-hot\""};
  if (f.role == "one-hot") f.level = text_of(j, "level", where);
  return f;
}
}  // namespace

std::string sidecar_path(const std::string& table_path) { return table_path + ".json"; }

bool sidecar_fits(const std::string& table_path) {
  const std::string path = sidecar_path(table_path);
  const std::size_t slash = path.find_last_of('/');
  // The limit applies to the last path component alone, so the directories before it are not
  // counted. With a NAME_MAX of 255, a table name of 250 bytes just fits, as ".json" adds 5.
  return path.size() - (slash == std::string::npos ? 0 : slash + 1) <= NAME_MAX;
}

std::string sidecar_json(const TableSidecar& s) {
  // The ordered JSON type keeps the keys in the order they are assigned here, which is the order
  // in the file.
  Json j;
  j["format"] = kFormat;
  j["version"] = kVersion;
  j["source"] = s.source;
  if (!s.like.empty()) j["like"] = s.like;
  j["records"] = s.records;
  j["dropped_rows"] = s.dropped_rows;
  if (s.shuffle_seed) j["shuffle_seed"] = *s.shuffle_seed;
  j["scale_to"] = {s.scale_lo, s.scale_hi};
  j["logical_as_number"] = s.logical_as_number;
  j["columns"] = Json::array();
  for (const SidecarColumn& c : s.columns) j["columns"].push_back(column_json(c));
  j["fields"] = Json::array();
  for (std::size_t i = 0; i < s.fields.size(); ++i)
    j["fields"].push_back(field_json(s.fields[i], static_cast<int>(i + 1)));
  // Header cells need not be UTF-8; a byte that is not is written as U+FFFD.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool parse_sidecar(const std::string& text, TableSidecar& s, std::string& error) {
  // Clears what an earlier call left, since the lists below are appended to and absent optional
  // keys are not assigned. After a failure s may be partly filled.
  s = TableSidecar{};
  try {
    const Json j = Json::parse(text);
    if (!j.is_object() || !j.contains("format") || j.at("format") != kFormat)
      throw Bad{"it is not a table description (no \"format\": \"brevilon table\")"};
    // Checked before the other members, so that a description of another version is refused for
    // its version and not for a member it lacks.
    if (whole_of(j, "version", "", 1, 1000) != kVersion)
      throw Bad{"version " + j.at("version").dump() + " is not the " + std::to_string(kVersion) +
                " this program reads"};
    s.source = text_of(j, "source", "");
    if (j.contains("like")) s.like = text_of(j, "like", "");
    s.records = whole_of(j, "records", "", 0, INT64_MAX);
    s.dropped_rows = whole_of(j, "dropped_rows", "", 0, INT64_MAX);
    // The upper bound of the range keeps the cast to 32 bits from losing anything.
    if (j.contains("shuffle_seed"))
      s.shuffle_seed = static_cast<uint32_t>(whole_of(j, "shuffle_seed", "", 0, UINT32_MAX));
    const Json& to = member(j, "scale_to", "");
    if (!to.is_array() || to.size() != 2 || !to[0].is_number() || !to[1].is_number())
      throw Bad{"/scale_to is not two numbers"};
    s.scale_lo = to[0].get<double>();
    s.scale_hi = to[1].get<double>();
    // Equal ends are refused too, because sidecar_descale divides by their difference.
    if (!(s.scale_lo < s.scale_hi)) throw Bad{"/scale_to does not run upwards"};
    s.logical_as_number = flag_of(j, "logical_as_number", "");
    const Json& columns = member(j, "columns", "");
    if (!columns.is_array()) throw Bad{"/columns is not a list"};
    for (std::size_t i = 0; i < columns.size(); ++i)
      s.columns.push_back(column_from(columns[i], "/columns/" + std::to_string(i)));
    const Json& fields = member(j, "fields", "");
    if (!fields.is_array() || fields.empty() || fields.size() > 128)
      throw Bad{"/fields is not a list of 1 to 128 fields"};
    for (std::size_t i = 0; i < fields.size(); ++i)
      s.fields.push_back(
          field_from(fields[i], "/fields/" + std::to_string(i), static_cast<int>(i + 1), s.columns.size()));
    // A field's role depends on its column, so this check waits until both lists are complete.
    // field_from has already kept source within 1..columns, which makes the index valid.
    for (const SidecarField& f : s.fields) {
      const SidecarColumn& c = s.columns[static_cast<std::size_t>(f.source - 1)];
      if (f.role == "scaled" && !c.scaled)
        throw Bad{"field " + f.name + " is scaled from a column without a range"};
      if (f.role == "one-hot" && !c.one_hot)
        throw Bad{"field " + f.name + " marks a level of a column without levels"};
    }
  } catch (const Bad& b) {
    error = b.why;
    return false;
  } catch (const Json::exception& e) {
    error = std::string("not JSON: ") + e.what();
    return false;
  }
  return true;
}

bool read_sidecar(const std::string& table_path, TableSidecar& sidecar, bool& found, std::string& error) {
  const std::string path = sidecar_path(table_path);
  found = false;
  std::string why;
  std::FILE* f = fopen_regular(path.c_str(), &why);
  if (f == nullptr) {
    // errno must still be the one fopen_regular left, so no other call may come between. Only a
    // missing file counts as absent; any other failure is an error.
    if (errno == ENOENT) return true;
    error = path + ": cannot be read: " + why;
    return false;
  }
  found = true;
  // Reading stops once text has passed kLargest, so a huge file costs at most about one buffer
  // more than the limit.
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= kLargest) text.append(buf, n);
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart and has to
  // be asked before the stream is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || text.size() > kLargest) {
    error = path + (failed ? ": cannot be read" : ": is too large to be a table description");
    return false;
  }
  if (!parse_sidecar(text, sidecar, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

bool write_sidecar(const std::string& table_path, const TableSidecar& sidecar, std::string& error) {
  // A name with no room for the suffix counts as success: no description is written and error is
  // left as it was.
  if (!sidecar_fits(table_path)) return true;
  return replace_file(sidecar_path(table_path), sidecar_json(sidecar), &error);
}

bool sidecar_matches(const TableSidecar& s, const DbfTable& table, std::string& why) {
  if (s.fields.size() != table.nfields) {
    why = "it describes " + std::to_string(s.fields.size()) + " fields; the table has " +
          std::to_string(table.nfields);
    return false;
  }
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const DbfField& f = table.fields[i];
    // Only names and types are compared, so a difference in width or decimals does not make the
    // description another table's.
    if (s.fields[i].name != f.name.data() || s.fields[i].type != f.type) {
      why = "its field " + std::to_string(i + 1) + " is " + s.fields[i].name + "; the table's is " +
            f.name.data();
      return false;
    }
  }
  return true;
}

bool read_table_description(const std::string& table_path, TableSidecar& sidecar, std::string& error) {
  bool found = false;
  if (!read_sidecar(table_path, sidecar, found, error)) return false;
  if (!found) {
    error = table_path + " has no description " + sidecar_path(table_path) +
            " (brevilon-dbf import writes one beside every table)";
    return false;
  }
  std::string why;
  std::FILE* stream = fopen_regular(table_path.c_str(), &why);
  if (stream == nullptr) {
    error = table_path + ": cannot be read: " + why;
    return false;
  }
  DbfTable table;
  if (dbf_open_stream(table, stream) != kDbfOk) {
    error = table_path + ": not a dBASE III table";
    return false;
  }
  // The comparison reads the open table's fields, so it comes before dbf_close; why keeps its own
  // copy of the text for the message.
  const bool same = sidecar_matches(sidecar, table, why);
  dbf_close(table);
  if (!same) error = sidecar_path(table_path) + " does not describe " + table_path + ": " + why;
  return same;
}

double sidecar_descale(const TableSidecar& s, const SidecarColumn& c, double v) {
  // Maps scale_lo..scale_hi linearly onto min..max. With a scale of 0.1..0.9 and a range of
  // 10..30, v = 0.5 gives 10 + 0.4 / 0.8 * 20 = 20. Values outside the scale are extrapolated, not
  // clamped.
  return c.min + (v - s.scale_lo) / (s.scale_hi - s.scale_lo) * (c.max - c.min);
}
