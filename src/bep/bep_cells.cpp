#include "bep/bep_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/value_text.h"
#include "platform/pc_keys.h"
#include "tui/number_text.h"

namespace {
constexpr const char* kMaskedValue = " -------";
constexpr const char* kMaskedId = "- ";

bool is_id_col(int col) { return col % 2 == 1; }

// Layer index of a column, or -1 for the In and Out columns.
int layer_of(int col) { return col >= 2 && col <= 9 ? (col - 2) / 2 : -1; }

using Notes = BepRunCells::Notes;

// The cells of a net, written directly, or inside a batch with their value
// texts noted (notes not null).
class Sheet {
 public:
  Sheet(BepNet& net, Notes* notes) : n(net), run(notes) {}

  bool layer_disabled(int col) const {
    int layer = layer_of(col);
    return layer >= 0 && n.layer_off[layer] != 0;
  }

  // Cell (row, col) for writing: a text noted for it earlier is dropped.
  CellText& cell_for_write(int row, int col) {
    if (run != nullptr) run->noted[col] &= ~(uint32_t{1} << row);
    return n.cell_text[row][col];
  }

  void put_value(int row, int col, float v) {
    if (run != nullptr) {
      run->value[col][row] = v;
      run->noted[col] |= uint32_t{1} << row;
      return;
    }
    value_text(v, cell_for_write(row, col));
  }

  void put_placeholder(int row, int col) {
    set_text(cell_for_write(row, col), is_id_col(col) ? kMaskedId : kMaskedValue);
  }

  // The value of an unmasked value cell (0, 2, 4, 6, 8 or 10).
  float data_value(int row, int col) const {
    if (col == 0) return n.inputs[row].val;
    if (col == 10) return n.targets[row].val;
    int layer = layer_of(col);
    return n.pes[n.sel_row[id_col(layer)]][layer].w[row];
  }

  // The text a cell shows when it is unmasked: its element's ID or value.
  void put_data_text(int row, int col) {
    if (!is_id_col(col)) {
      put_value(row, col, data_value(row, col));
      return;
    }
    CellText& t = cell_for_write(row, col);
    const int layer = layer_of(col);
    if (col == 1)
      set_text(t, n.inputs[row].id.data());
    else if (col == 11)
      set_text(t, n.targets[row].id.data());
    else if (layer >= 0)
      set_text(t, n.pes[row][layer].id.data());
  }

  uint32_t masked_rows(int col) const {
    uint32_t bits = 0;
    for (int row = 0; row < kBepRows; ++row)
      if (n.cell_mask[row][col] != 0) bits |= uint32_t{1} << row;
    return bits;
  }

  // One partner takes the mask state; its text follows only in an enabled layer.
  void set_partner(int row, int col, int16_t mask) {
    n.cell_mask[row][col] = mask;
    if (layer_disabled(col)) return;
    if (mask != 0)
      put_placeholder(row, col);
    else
      put_data_text(row, col);
  }

  void propagate_mask(int row, int col) {
    int16_t mask = n.cell_mask[row][col] != 0 ? 1 : 0;
    if (col <= 2) {
      for (int c = 0; c <= 2; ++c) set_partner(row, c, mask);
    } else if (col == 3 || col == 5 || col == 7) {
      set_partner(row, col + 1, mask);
    } else if (col == 4 || col == 6 || col == 8) {
      set_partner(row, col - 1, mask);
    }
    int last_id = id_col(n.last_layer);
    if (col == last_id || col == 10 || col == 11)
      for (int c : {11, 10, last_id}) set_partner(row, c, mask);
  }

  // The typed text goes into the cell and into its element.
  void commit_text(int row, int col, const char* text) {
    CellText& t = cell_for_write(row, col);
    int layer = layer_of(col);
    if (is_id_col(col)) {
      set_text(t, text);
      IdText& id = col == 1 ? n.inputs[row].id : col == 11 ? n.targets[row].id : n.pes[row][layer].id;
      set_text(id, text);
      return;
    }
    float v = bep_typed_value(text);
    value_text(v, t);
    if (col == 0)
      n.inputs[row].val = v;
    else if (col == 10)
      n.targets[row].val = v;
    else
      n.pes[n.sel_row[col + 1]][layer].w[row] = v;
  }

  // An edit of the cell ended by key; typed tells whether the field's text
  // was typed or is the cell's own.
  void end_edit(int row, int col, uint16_t key, const char* text, bool typed) {
    if (layer_disabled(col)) return;  // the cell keeps its text; no spread
    int16_t& mask = n.cell_mask[row][col];
    if (key == key::Esc || key == key::F10) {
      // the typed text is dropped; the cell keeps its text
    } else if (mask != 0 && key != key::F4) {
      put_placeholder(row, col);
    } else if (key == key::F3) {
      mask = 1;
      put_placeholder(row, col);
    } else if (key == key::F4) {
      put_data_text(row, col);
      mask = 0;
    } else if (typed || is_id_col(col)) {
      // An ID is its text; a value only changes when one was typed, so that
      // browsing never rounds a value to its text.
      commit_text(row, col, text);
    }
    propagate_mask(row, col);
  }

  void leave_cell(int row, int col, uint16_t key) {
    // The field holds a copy: committing an ID writes into the cell it came from.
    CellText text = n.cell_text[row][col];
    end_edit(row, col, key, text.data(), false);
  }

  void recommit_io_ids() {
    for (int col : {1, 11})
      for (int row = 0; row < kBepRows; ++row) leave_cell(row, col, key::Down);
  }

  BepNet& n;
  Notes* run;
};
}  // namespace

float bep_typed_value(const char* text) {
  double v = read_decimal(text);
  // Also an overflowing text (an infinity) stores the limit of its sign.
  if (!(10.0 > std::fabs(v))) v = std::copysign(9.9999, v);
  return to_float32(v);
}

void bep_commit_cell(BepNet& net, int row, int col, uint16_t key, const char* text) {
  Sheet(net, nullptr).end_edit(row, col, key, text, true);
}

void bep_leave_cell(BepNet& net, int row, int col, uint16_t key) {
  Sheet(net, nullptr).leave_cell(row, col, key);
}

void bep_recommit_ids(BepNet& net) {
  Sheet sheet(net, nullptr);
  for (int col : {11, 9, 7, 5, 3, 1})
    for (int row = 0; row < kBepRows; ++row) sheet.leave_cell(row, col, key::Down);
}

void bep_recommit_io_ids(BepNet& net) { Sheet(net, nullptr).recommit_io_ids(); }

BepRunCells::BepRunCells(BepNet& net) : net_(net) {}

BepRunCells::~BepRunCells() { settle_texts(); }

void BepRunCells::recommit_io_ids() {
  Sheet sheet(net_, &notes_);
  Notes& run = notes_;
  if (!run.started) {
    sheet.recommit_io_ids();
    run.started = true;
  } else {
    // Only a record load changed the cells since the last re-commit, and
    // it only ever masks rows: those are committed again; the others keep
    // their texts but for the values.
    const BepNet& n = net_;
    uint32_t in_now = 0, out_now = 0;
    for (int row = 0; row < kBepRows; ++row) {
      in_now |= static_cast<uint32_t>(n.cell_mask[row][1] != 0) << row;
      out_now |= static_cast<uint32_t>(n.cell_mask[row][11] != 0) << row;
    }
    // The usual case, no row masked since: only the values are new.
    if (in_now == run.in_masked && out_now == run.out_masked) return recommit_values();
    bool weights_shown = !sheet.layer_disabled(2);
    for (int row = 0; row < kBepRows; ++row) {
      uint32_t bit = uint32_t{1} << row;
      if ((in_now & bit) != (run.in_masked & bit)) {
        sheet.leave_cell(row, 1, key::Down);
      } else if ((in_now & bit) == 0) {
        sheet.put_value(row, 0, n.inputs[row].val);
        if (weights_shown) sheet.put_value(row, 2, sheet.data_value(row, 2));
      }
    }
    for (int row = 0; row < kBepRows; ++row) {
      uint32_t bit = uint32_t{1} << row;
      if ((out_now & bit) != (run.out_masked & bit))
        sheet.leave_cell(row, 11, key::Down);
      else if ((out_now & bit) == 0)
        sheet.put_value(row, 10, n.targets[row].val);
    }
  }
  run.in_masked = sheet.masked_rows(1);
  run.out_masked = sheet.masked_rows(11);
}

void BepRunCells::recommit_values() {
  if (!notes_.started) return recommit_io_ids();
  Notes& run = notes_;
  const BepNet& n = net_;
  // Whole columns of values, faster than the rows in use alone; only those
  // are noted, so the values of the others are never formatted.
  const auto& shown = n.pes[n.sel_row[id_col(0)]][0].w;
  std::copy(shown.begin(), shown.end(), run.value[2].begin());
  for (int row = 0; row < kBepRows; ++row) run.value[0][row] = n.inputs[row].val;
  for (int row = 0; row < kBepRows; ++row) run.value[10][row] = n.targets[row].val;
  constexpr uint32_t kAllRows = (uint32_t{1} << kBepRows) - 1;
  const uint32_t in_use = ~run.in_masked & kAllRows, out_use = ~run.out_masked & kAllRows;
  run.noted[0] |= in_use;
  if (!n.layer_off[0]) run.noted[2] |= in_use;
  run.noted[10] |= out_use;
}

void BepRunCells::settle_texts() {
  for (int col = 0; col < kBepCols; ++col) {
    uint32_t bits = notes_.noted[col];
    notes_.noted[col] = 0;
    for (int row = 0; bits != 0; ++row, bits >>= 1)
      if ((bits & 1) != 0) value_text(notes_.value[col][row], net_.cell_text[row][col]);
  }
}

void bep_rebuild_text(BepNet& net) {
  Sheet sheet(net, nullptr);
  BepNet& n = net;
  for (int row = 0; row < kBepRows; ++row) {
    for (int col : {0, 1, 10, 11}) {
      if (n.cell_mask[row][col] != 0)
        sheet.put_placeholder(row, col);
      else
        sheet.put_data_text(row, col);
    }
    for (int layer = 0; layer < kBepLayers; ++layer) {
      for (int col : {weight_col(layer), id_col(layer)}) {
        if (n.layer_off[layer] != 0)
          set_text(sheet.cell_for_write(row, col), is_id_col(col) ? ".." : " .......");
        else if (n.cell_mask[row][col] != 0)
          sheet.put_placeholder(row, col);
        else
          sheet.put_data_text(row, col);
      }
    }
  }
}
