// The BEP workspace's cell texts kept in step with the data, without any
// drawing: what committing a cell does to the net, the mask spread to the
// partner cells, and the texts rebuilt from the data. The workspace draws
// the row of a committed cell afterwards; every partner lies in that row.
#pragma once

#include <array>
#include <cstdint>

#include "bep/bep_net.h"

// A value typed into a cell: decimal text (0.0 when it is no number), and a
// magnitude of 10.0 or more stored as 9.9999 of its sign.
float bep_typed_value(const char* text);

// What an edit of cell (row, col) does to the net once it has ended with
// key after text was typed: the text is dropped (Esc, F10), the cell is
// masked (F3) or unmasked (F4), or the text is committed; the mask state
// then spreads to the partners. Cells of a disabled layer keep their dots.
void bep_commit_cell(BepNet& net, int row, int col, uint16_t key, const char* text);
// The cursor leaves cell (row, col) with key and nothing typed: the same,
// except that a value cell keeps its value and its text as they are (an ID
// cell is committed from its own text).
void bep_leave_cell(BepNet& net, int row, int col, uint16_t key);

// Every ID column (11, 9, 7, 5, 3, 1, rows 0..21) committed from its texts.
void bep_recommit_ids(BepNet& net);
// The In and Out ID columns only (1, then 11).
void bep_recommit_io_ids(BepNet& net);

// Every cell text rebuilt from the data.
void bep_rebuild_text(BepNet& net);

// A batch's hold on the cells of its net, which it re-commits (the In and
// Out ID columns) after every record. While it lasts the cells are the
// run's: nothing but record loads and these re-commits change them, and
// their value texts are noted with their values, formatted only by
// settle_texts. The first re-commit is bep_recommit_io_ids; a later one
// redoes only the rows a load has masked since, and notes the new values of
// the others. Settled, the cells are those bep_recommit_io_ids after every
// record would give; the hold settles them when it ends.
class BepRunCells {
 public:
  explicit BepRunCells(BepNet& net);
  ~BepRunCells();
  BepRunCells(const BepRunCells&) = delete;
  BepRunCells& operator=(const BepRunCells&) = delete;

  void recommit_io_ids();
  // The same after a load that masked no row, when the last re-commit came
  // after every load that could: only the values of the rows in use are new.
  void recommit_values();
  // Formats every noted value text (before the cells are drawn).
  void settle_texts();

  // Value texts noted with their values until they are needed, and the
  // masks of the In and Out ID columns as the last re-commit left them.
  struct Notes {
    bool started = false;
    std::array<uint32_t, kBepCols> noted{};                     // bit r: cell (r, col) waits for its text
    std::array<std::array<float, kBepRows>, kBepCols> value{};  // [col][row]
    uint32_t in_masked = 0, out_masked = 0;
  };

 private:
  BepNet& net_;
  Notes notes_;
};
