// The "[ DB FLD ]" windows: beside each row, the name of the field that
// feeds it, or hyphens when none does.
#include <array>
#include <cstdint>

#include "bep/bep_net.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"
#include "shell/app_state.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
// The windows below are 12 columns wide with their borders, as 15 to 26, which leaves 10 for the
// name.
constexpr int kNameWidth = 10;

// The row's source text and mask flag.
struct RowSource {
  std::string_view text;
  int16_t mask;
};

// source_of maps a row number to its ID text and mask, so the one loop serves both nets. The text
// is a view into the net's own storage, which must stay unchanged while the row is drawn.
template <typename SourceOf>
void show_fields(int left, int right, SourceOf source_of) {
  open_win(left, 1, right, 24, 1, Attr_Select, "[ DB FLD ]");
  char text[kFieldTextSize];
  for (int r = 0; r < kBepRows; ++r) {
    RowSource row = source_of(r);
    std::string_view name = "----------";
    if (row.mask == 0 && app.db_open == 1) {
      int n = usable_field(*app.db_table, field_number(row.text), text);
      // Zero stands for an ID that is no field number, lies outside the table or names a field
      // neither numeric nor logical.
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
}  // namespace

void show_bep_in_fields() {
  show_fields(15, 26, [](int r) {
    // Cell column 1 holds the input IDs, and column 11 further down the target IDs.
    return RowSource{field_text(bep_net.cell_text[r][1]), bep_net.cell_mask[r][1]};
  });
}

void show_bep_out_fields() {
  show_fields(54, 65, [](int r) {
    return RowSource{field_text(bep_net.cell_text[r][11]), bep_net.cell_mask[r][11]};
  });
}

void show_koh_fields() {
  show_fields(14, 25, [](int r) {
    return RowSource{field_text(koh_net.inputs[r].id), koh_net.masked[r]};
  });
}
