/*
 * Turns the text of a field option into field numbers counted from 1, and refuses fields that
 * cannot feed a net. field_list splits the text at commas, has field_of resolve the ends of an
 * item, and passes the numbers between them to check_feeds when a table is given. Without a table
 * only digits resolve, and no field's type is checked. Refusals are thrown as BadInput, so a
 * caller never gets a partial list.
 */
#include "tools/brevilon-train/train_fields.h"

#include <algorithm>

#include "core/regular_file.h"
#include "dbase/csv_cells.h"
#include "dbase/training_db.h"
#include "tools/brevilon-train/train_args.h"

namespace {
bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One end of an item: a number, or a field's name.
int field_of(const std::string& text, const std::string& option, const FieldTable* t) {
  // Digits are taken as a number before any name is tried, so a field whose name is all digits is
  // reached only by its number.
  if (all_digits(text)) return static_cast<int>(parse_int(text, option, 1, 99));
  if (t == nullptr)
    throw BadInput(option + ": \"" + text + "\" names a field by its name; give --table TABLE to look it up");
  const DbfTable& table = t->table();
  for (int i = 0; i < table.nfields; ++i)
    if (csv_same_letters(table.fields[i].name.data(), text)) return i + 1;
  throw BadInput(option + ": " + t->path() + " has no field \"" + text + "\"");
}

// Needs n to be at least 1, which field_of ensures; only the upper end is tested before fields[n -
// 1] is read.
void check_feeds(int n, const std::string& option, const FieldTable& t) {
  const DbfTable& table = t.table();
  if (n > table.nfields)
    throw BadInput(option + ": " + t.path() + " has no field " + std::to_string(n) + " (it has " +
                   std::to_string(table.nfields) + " fields)");
  const char type = table.fields[n - 1].type;
  if (type != 'N' && type != 'L')
    throw BadInput(option + ": " + field_said(n, &table) + " of " + t.path() + " is of type " +
                   std::string(1, type) + "; only number (N) and logical (L) fields feed a net");
}
}  // namespace

FieldTable::FieldTable(const std::string& path) : path_(path) {
  std::string why;
  const std::string file = table_path_for(path);
  std::FILE* stream = fopen_regular(file.c_str(), &why);
  if (stream == nullptr) throw BadInput("--table " + path + ": cannot be read: " + why);
  if (dbf_open_stream(table_, stream) != kDbfOk)
    throw BadInput("--table " + path + ": not a dBASE III table");
}

FieldTable::~FieldTable() {
  // The table is closed only in state 1.
  if (table_.state == 1) dbf_close(table_);
}

std::string field_said(int n, const DbfTable* table) {
  std::string said = "field " + std::to_string(n);
  if (table != nullptr && n >= 1 && n <= table->nfields)
    said += std::string(" (") + table->fields[n - 1].name.data() + ")";
  return said;
}

std::vector<int> field_list(const std::string& text, const std::string& option, const FieldTable* table) {
  std::vector<int> fields;
  for (const std::string& item : split_text(text, ',')) {
    // Field names hold no "-": a dash past the first character is a range.
    const std::size_t dash = item.find('-', 1);
    // "2-4" gives first 2 and last 4, while "7" gives 7 for both, so a single field runs through
    // the loop below as a range of one.
    const int first = field_of(dash == std::string::npos ? item : item.substr(0, dash), option, table);
    const int last = dash == std::string::npos ? first : field_of(item.substr(dash + 1), option, table);
    if (last < first) throw BadInput(option + ": the range " + item + " runs backwards");
    for (int f = first; f <= last; ++f) {
      // Tested before the push, so 22 fields pass and the 23rd is refused. A field named twice is
      // kept twice and counts twice.
      if (fields.size() == 22) throw BadInput(option + " names more than 22 fields");
      if (table != nullptr) check_feeds(f, option, *table);
      fields.push_back(f);
    }
  }
  return fields;
}

std::vector<int> other_number_fields(const FieldTable& t, const std::vector<int>& except) {
  std::vector<int> fields;
  const DbfTable& table = t.table();
  // Stops quietly at 22 fields or at field 99, the same limits field_list enforces by refusing.
  for (int n = 1; n <= table.nfields && n <= 99 && fields.size() < 22; ++n) {
    const char type = table.fields[n - 1].type;
    if ((type == 'N' || type == 'L') && std::find(except.begin(), except.end(), n) == except.end())
      fields.push_back(n);
  }
  return fields;
}

void refuse_shared_fields(const std::vector<int>& inputs, const std::vector<int>& targets,
                          const FieldTable* t) {
  for (int n : inputs)
    if (std::find(targets.begin(), targets.end(), n) != targets.end())
      throw BadInput(field_said(n, t != nullptr ? &t->table() : nullptr) +
                     " is both an input and a target: the net would be taught its own input");
}
