/*
 * Pairs each input line's field text with its mask flag and hands the rows to show_field_window.
 */
#include "kohonen/koh_field_window.h"

#include "dbase/field_assignment.h"
#include "dbase/field_window.h"
#include "kohonen/koh_session.h"

void show_koh_fields() {
  std::array<RowSource, kFieldRows> rows;
  for (int r = 0; r < kFieldRows; ++r)
    rows[r] = RowSource{field_text(koh_net.inputs[r].id), koh_net.masked[r]};
  show_field_window(14, 25, rows);
}
