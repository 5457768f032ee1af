// The cell editor of the BEP workspace and the keys that work on cells.
#pragma once

#include <cstdint>

// Edits cell (row, col) in a field of its own (key 0), or acts as if key had
// ended the edit; commits, masks or unmasks, draws the row, returns the key.
uint16_t bep_edit_cell(int row, int col, uint16_t key);
// Enter on a layer ID cell: shows that PE's weights, or moves down when the
// PE is already the one shown.
void bep_select_pe();
// Masks the current cell and every cell below it in its column.
void bep_clear_down();
