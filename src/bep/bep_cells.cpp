#include "bep/bep_cells.h"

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

bool layer_disabled(int col) {
  int layer = layer_of(col);
  return layer >= 0 && bep_net.layer_off[layer] != 0;
}

void put_placeholder(int row, int col) {
  set_text(bep_net.cell_text[row][col], is_id_col(col) ? kMaskedId : kMaskedValue);
}

// The text a cell shows when it is unmasked: its element's ID or value.
void put_data_text(int row, int col) {
  BepNet& n = bep_net;
  CellText& t = n.cell_text[row][col];
  switch (col) {
    case 0: value_text(n.inputs[row].val, t); return;
    case 1: set_text(t, n.inputs[row].id.data()); return;
    case 10: value_text(n.targets[row].val, t); return;
    case 11: set_text(t, n.targets[row].id.data()); return;
    default: break;
  }
  int layer = layer_of(col);
  if (is_id_col(col)) {
    set_text(t, n.pes[row][layer].id.data());
  } else {
    int pe = n.sel_row[id_col(layer)];
    value_text(n.pes[pe][layer].w[row], t);
  }
}

// One partner takes the mask state; its text follows only in an enabled layer.
void set_partner(int row, int col, int16_t mask) {
  bep_net.cell_mask[row][col] = mask;
  if (layer_disabled(col)) return;
  if (mask != 0)
    put_placeholder(row, col);
  else
    put_data_text(row, col);
}

void propagate_mask(int row, int col) {
  BepNet& n = bep_net;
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
  BepNet& n = bep_net;
  CellText& t = n.cell_text[row][col];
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
}  // namespace

float bep_typed_value(const char* text) {
  double v = read_decimal(text);
  // Also an overflowing text (an infinity) stores the limit of its sign.
  if (!(10.0 > std::fabs(v))) v = std::copysign(9.9999, v);
  return to_float32(v);
}

namespace {
// An edit of the cell ended by key; typed tells whether the field's text
// was typed or is the cell's own.
void end_edit(int row, int col, uint16_t key, const char* text, bool typed) {
  BepNet& n = bep_net;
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
}  // namespace

void bep_commit_cell(int row, int col, uint16_t key, const char* text) {
  end_edit(row, col, key, text, true);
}

void bep_leave_cell(int row, int col, uint16_t key) {
  // The field holds a copy: committing an ID writes into the cell it came from.
  CellText text = bep_net.cell_text[row][col];
  end_edit(row, col, key, text.data(), false);
}

void bep_recommit_ids() {
  for (int col : {11, 9, 7, 5, 3, 1})
    for (int row = 0; row < kBepRows; ++row) bep_leave_cell(row, col, key::Down);
}

void bep_recommit_io_ids() {
  for (int col : {1, 11})
    for (int row = 0; row < kBepRows; ++row) bep_leave_cell(row, col, key::Down);
}

void bep_rebuild_text() {
  BepNet& n = bep_net;
  for (int row = 0; row < kBepRows; ++row) {
    for (int col : {0, 1, 10, 11}) {
      if (n.cell_mask[row][col] != 0)
        put_placeholder(row, col);
      else
        put_data_text(row, col);
    }
    for (int layer = 0; layer < kBepLayers; ++layer) {
      for (int col : {weight_col(layer), id_col(layer)}) {
        if (n.layer_off[layer] != 0)
          set_text(n.cell_text[row][col], is_id_col(col) ? ".." : " .......");
        else if (n.cell_mask[row][col] != 0)
          put_placeholder(row, col);
        else
          put_data_text(row, col);
      }
    }
  }
}
