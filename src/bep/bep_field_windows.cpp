/*
 * Copies the field text and mask of one cell column, 1 for inputs or 11 for targets, into a row
 * list and shows it as a window.
 */
#include "bep/bep_field_windows.h"

#include "bep/bep_session.h"
#include "dbase/field_assignment.h"
#include "dbase/field_window.h"

namespace {
void show_column(int left, int right, int col) {
  std::array<RowSource, kFieldRows> rows;
  for (int r = 0; r < kFieldRows; ++r)
    rows[r] = RowSource{field_text(bep_net.cell_text[r][col]), bep_net.cell_mask[r][col]};
  show_field_window(left, right, rows);
}
}  // namespace

void show_bep_in_fields() { show_column(15, 26, 1); }

void show_bep_out_fields() { show_column(54, 65, 11); }
