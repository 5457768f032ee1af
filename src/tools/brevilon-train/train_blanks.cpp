/*
 * Finds out which table fields feed which rows of a net, counts the records where those fields are
 * blank, and prints warnings from the result. named_rows supplies the row list that the rest
 * builds on; it reads the masks as they stand at the call, so a list taken before the table is
 * opened can differ from one taken after. The counting makes one pass over the table, and later
 * questions (input fields alone, whether a test merely predicts) are answered from those counts.
 * The table's sidecar is also read and matched here.
 */
#include "tools/brevilon-train/train_blanks.h"

#include <cstdio>

#include "dbase/field_assignment.h"

namespace {
// Columns of cell_mask and cell_text that hold a BEP row's In and Out IDs.
constexpr int kInCol = 1;
constexpr int kOutCol = 11;

}  // namespace

// Masked rows are left out, and the row numbers in the text count from 0. A Kohonen net has no
// targets, so its branch returns early whatever with_targets says. For BEP the input rows come
// before the target rows.
std::vector<NamedRow> named_rows(const TrainState& state, bool with_targets) {
  std::vector<NamedRow> rows;
  if (state.paradigm == Paradigm::Koh) {
    const KohNet& k = state.koh.net();
    for (int i = 0; i < kKohLines; ++i)
      if (k.masked[i] == 0)
        rows.push_back({field_number(field_text(k.inputs[i].id)), false, "input line " + std::to_string(i)});
    return rows;
  }
  const BepNet& b = state.bep;
  for (int i = 0; i < kBepRows; ++i)
    if (b.cell_mask[i][kInCol] == 0)
      rows.push_back(
          {field_number(field_text(b.cell_text[i][kInCol])), false, "input row " + std::to_string(i)});
  if (with_targets)
    for (int i = 0; i < kBepRows; ++i)
      if (b.cell_mask[i][kOutCol] == 0)
        rows.push_back(
            {field_number(field_text(b.cell_text[i][kOutCol])), true, "target row " + std::to_string(i)});
  return rows;
}

namespace {
// Field numbers count from 1 while table.fields counts from 0. The range test comes first so that
// fields[n - 1] is never read outside the table's fields.
bool feeds(const DbfTable& table, int n) {
  return n >= 1 && n <= table.nfields && (table.fields[n - 1].type == 'N' || table.fields[n - 1].type == 'L');
}

// An empty view counts as blank as well, since nothing other than a space is found in it.
bool blank_bytes(std::string_view bytes) { return bytes.find_first_not_of(' ') == std::string_view::npos; }

// Indexes the table without a check: n must already lie in 1..nfields.
std::string field_named(const DbfTable& table, int n) {
  return "field " + std::to_string(n) + " (" + table.fields[n - 1].name.data() + ")";
}

// Gives "a", "a and b" or "a, b and c"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i)
    s += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return s;
}
}  // namespace

BlankFields count_blank_fields(TrainState& state, bool with_targets) {
  BlankFields out;
  DbfTable& table = state.table;
  for (const NamedRow& r : named_rows(state, with_targets)) {
    if (!feeds(table, r.field)) continue;
    // The bare subscript creates the entry with a count of 0, so a field that is never blank is
    // still listed; predicts looks fields up by this. Two rows naming one field share an entry,
    // which is counted once per record.
    out.blank[r.field];
    out.rows[r.field].push_back(r.said);
  }
  const auto records = static_cast<uint32_t>(table_record_count(table));
  out.records = records;
  if (out.blank.empty()) return out;
  // Read-ahead is switched on for this front-to-back pass alone and off again before the current
  // record is read back.
  dbf_set_read_ahead(table, true);
  for (uint32_t r = 1; r <= records; ++r) {
    if (dbf_read_record(table, r) != kDbfOk) break;
    for (auto& [field, count] : out.blank) {
      char type;
      if (blank_bytes(dbf_field_bytes(table, field, type))) ++count;
    }
  }
  dbf_set_read_ahead(table, false);
  table_read_record(state.cursor());  // the buffer back to the current record
  return out;
}

BlankFields blank_input_fields(const BlankFields& with_targets, const TrainState& state) {
  BlankFields out;
  out.records = with_targets.records;
  for (const NamedRow& r : named_rows(state, false)) {
    const auto it = with_targets.blank.find(r.field);
    if (it == with_targets.blank.end()) continue;  // a field that feeds no row
    // The count belongs to the field, so it is copied as it is, while the rows are gathered anew.
    // A field feeding input row 1 and target row 0 keeps its count but lists input row 1 alone; a
    // field that feeds targets alone drops out.
    out.blank[r.field] = it->second;
    out.rows[r.field].push_back(r.said);
  }
  return out;
}

void warn_blank_fields(const BlankFields& blanks, const DbfTable& table, const std::string& table_path) {
  for (const auto& [field, count] : blanks.blank) {
    if (count == 0) continue;
    // The at() finds its key because blank and rows are always filled together for the same field.
    std::fprintf(stderr, "brevilon-train: warning: %s: %s is blank in %u of %u records, read as 0 by %s\n",
                 table_path.c_str(), field_named(table, field).c_str(), count, blanks.records,
                 joined(blanks.rows.at(field)).c_str());
  }
}

void warn_feed_faults(const std::vector<NamedRow>& rows, const DbfTable& table,
                      const std::string& table_path) {
  std::vector<std::string> missing;
  for (const NamedRow& r : rows) {
    if (feeds(table, r.field)) continue;
    // Separates a field that exists but has another type, whose name and type can be shown, from a
    // number outside the table, for which fields[] must not be read.
    if (r.field >= 1 && r.field <= table.nfields)
      missing.push_back(r.said + " (" + field_named(table, r.field) + ", of type " +
                        table.fields[r.field - 1].type + ")");
    else
      missing.push_back(r.said + " (field " + std::to_string(r.field) + ")");
  }
  if (!missing.empty())
    std::fprintf(stderr,
                 "brevilon-train: warning: %s: %s name%s no number or logical field of the table (it has %d "
                 "fields): masked, they feed nothing\n",
                 table_path.c_str(), joined(missing).c_str(), missing.size() == 1 ? "s" : "", table.nfields);
  // Every input row is paired with every target row of the same field, so a field feeding one
  // input and two targets gives two warnings.
  for (const NamedRow& in : rows) {
    if (in.target || !feeds(table, in.field)) continue;
    for (const NamedRow& out : rows)
      if (out.target && out.field == in.field)
        std::fprintf(
            stderr, "brevilon-train: warning: %s: %s feeds %s and %s: the net is taught its own input\n",
            table_path.c_str(), field_named(table, in.field).c_str(), in.said.c_str(), out.said.c_str());
  }
}

// A target field the table cannot feed counts as absent. One that it can feed must be blank in
// every record: with 150 records, 150 blanks still predict and 149 do not. A net without target
// rows gives false, so it is not mistaken for one whose answers are unknown.
bool predicts(const std::vector<NamedRow>& rows, const BlankFields& blanks, const DbfTable& table) {
  bool any_target = false;
  for (const NamedRow& r : rows) {
    if (!r.target) continue;
    any_target = true;
    if (!feeds(table, r.field)) continue;
    const auto it = blanks.blank.find(r.field);
    if (it == blanks.blank.end() || it->second < blanks.records) return false;
  }
  return any_target;
}

bool table_sidecar(const std::string& table_path, const DbfTable& table, TableSidecar& sidecar) {
  bool found = false;
  std::string why;
  if (!read_sidecar(table_path, sidecar, found, why)) {
    std::fprintf(stderr, "brevilon-train: warning: %s; outputs are given as the net gives them\n",
                 why.c_str());
    return false;
  }
  // A table without a sidecar is an ordinary case and gets no warning. The caller may use sidecar
  // only when the result is true, as a mismatch returns false after it has been filled.
  if (!found) return false;
  if (!sidecar_matches(sidecar, table, why)) {
    std::fprintf(stderr, "brevilon-train: warning: %s does not describe %s (%s); it is left aside\n",
                 sidecar_path(table_path).c_str(), table_path.c_str(), why.c_str());
    return false;
  }
  return true;
}
