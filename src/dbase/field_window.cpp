/*
 * Draws one window row per source, resolving its ID to a field name through usable_field, and
 * waits for a key before closing.
 */
#include "dbase/field_window.h"

#include <cstdint>

#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
constexpr int kNameWidth = 10;
}  // namespace

void show_field_window(int left, int right, const std::array<RowSource, kFieldRows>& rows) {
  open_win(left, 1, right, 24, 1, Attr_Select, "[ DB FLD ]");
  char text[kFieldTextSize];
  for (int r = 0; r < kFieldRows; ++r) {
    const RowSource& row = rows[r];
    std::string_view name = "----------";
    // The open test comes before app.db_table is dereferenced. Masked rows keep their hyphens even
    // when their ID names a usable field.
    if (row.mask == 0 && app.db_open == 1) {
      int n = usable_field(*app.db_table, field_number(row.text), text);
      if (n != 0) {
        const auto& stored = app.db_table->fields[n - 1].name;
        name = field_text(stored).substr(0, kNameWidth);
      }
    }
    put_str(left + 1, r + 2, name, Attr_Select);
  }
  wait_key_available();
  close_win(1);
}
