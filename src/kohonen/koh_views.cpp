#include "kohonen/koh_views.h"

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/pass_texts.h"
#include "dbase/dbf_reader.h"
#include "kohonen/koh_key_guide.h"
#include "kohonen/koh_map_views.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_screen.h"
#include "kohonen/koh_session.h"
#include "tui/key_guide.h"
#include "tui/list_picker.h"
#include "tui/notices.h"
#include "tui/screen.h"
#include "tui/text_view.h"
#include "tui/windows.h"

namespace {
// The text views lie over the grid and the room right of it, rows 1 to 24.
constexpr int kLeft = 26, kRight = 79, kTop = 1, kBottom = 24;
constexpr std::size_t kWidth = kRight - kLeft - 1, kRows = kBottom - kTop - 1;

// The shades of the U-matrix, closest to farthest (code page 437).
constexpr uint8_t kShades[] = {176, 177, 178, 219};

uint16_t show(const char* title, const std::vector<std::string>& lines) {
  return show_text_view(kLeft, kTop, kRight, kBottom, Attr_Dialog, title, lines);
}

bool no_table() {
  if (app.db_open == 1) return false;
  message_box("No Database File is Loaded", 1);
  return true;
}

// The test on a copy of the map, which shares the weights but takes the
// records' inputs, responses and winners: nothing of the session's map
// changes.
KohTestSummary test_copy(int label_field) {
  busy_notice();
  KohNet copy = koh_net;
  KohTestSummary s = koh_test_table(copy, *app.db_table, label_field);
  close_notice();
  return s;
}

// The label field chosen for the open table: 0 for hit counts.
struct LabelChoice {
  const DbfTable* table = nullptr;
  std::string path;
  int field = 0;
};
LabelChoice label_choice;

bool text_field(const DbfTable& t, int f) { return f >= 1 && f <= t.nfields && t.fields[f - 1].type == 'C'; }

// The field whose labels Alt-W shows, asked once per table in a small list
// over the grid when the table has text fields; -1 when the list was left.
int label_field() {
  const DbfTable& t = *app.db_table;
  if (label_choice.table == &t && label_choice.path == t.path &&
      (label_choice.field == 0 || text_field(t, label_choice.field)))
    return label_choice.field;
  std::vector<std::string> names = {"Hit counts"};
  std::vector<int> fields = {0};
  for (int f = 1; f <= t.nfields; ++f)
    if (text_field(t, f)) {
      names.push_back(std::string("Labels of ") + t.fields[f - 1].name.data());
      fields.push_back(f);
    }
  if (fields.size() == 1) return 0;
  std::vector<const char*> items;
  for (const std::string& n : names) items.push_back(n.c_str());
  items.push_back(nullptr);
  int16_t top = 0, cur = 0;
  std::string chosen;
  // A table of many text fields scrolls its list rather than leave the screen.
  const int rows = names.size() < 12 ? static_cast<int>(names.size()) : 12;
  const int16_t end = pick_list(kKohGridX, kKohGridY, rows, &top, &cur, Attr_Normal, Attr_Select,
                                Attr_Current, 1, 1, 1, "[ Show ]", &chosen, items.data());
  close_win(1);
  if (end != key::Enter) return -1;
  label_choice = {&t, t.path, fields[static_cast<std::size_t>(cur)]};
  return label_choice.field;
}

// Shows cells (one character per PE, row by row) in the grid's cells with
// caption on row 24 until a key is pressed (and taken).
void show_on_grid(const std::vector<uint8_t>& cells, const std::string& caption) {
  const KohNet& k = koh_net;
  open_win(kKohGridX, kKohGridY, kKohGridX + k.cols - 1, kKohGridY + k.rows - 1, 0, Attr_Normal, "");
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.cols; ++c)
      put_char(kKohGridX + c, kKohGridY + r, cells[static_cast<std::size_t>(r * k.cols + c)], Attr_Normal);
  open_win(0, 24, 79, 24, 0, Attr_Select, "");
  put_str(0, 24, std::string_view(caption).substr(0, 80), Attr_Select);
  uint16_t key = 0;
  while (key == 0) key = get_key(1);
  close_win(1);
  close_win(1);
}
}  // namespace

void koh_views_reset() { label_choice = LabelChoice{}; }

void koh_history_view() {
  show("[ Error History ]",
       history_lines(koh_pass_errors, "mean distance to the winner per pass", kWidth, kRows));
}

void koh_test_view() {
  if (no_table()) return;
  const KohTestSummary s = test_copy(0);
  std::vector<std::string> lines;
  lines.push_back(view_line(" %u records presented once, nothing learnt", s.presented));
  lines.emplace_back();
  lines.push_back(view_line(" Quantisation error %16.6f", s.mean_distance()));
  lines.push_back("   (the mean distance to the winner)");
  lines.push_back(view_line(" PEs that win a record %6d of %d", s.pes_hit(), s.rows * s.cols));
  lines.push_back(view_line(" Most records one PE wins %3ld", s.most_hits()));
  if (s.rows <= static_cast<int>(kRows) - 9) {
    lines.emplace_back();
    lines.push_back(" Hits: 1 to 9, + for more, blank for none");
    for (int r = 0; r < s.rows; ++r) {
      std::string row = " ";
      for (int c = 0; c < s.cols; ++c)
        row += koh_hit_symbol(s.hits[static_cast<std::size_t>(r * s.cols + c)]);
      lines.push_back(row);
    }
  } else {
    lines.emplace_back();
    lines.push_back(" Alt-W shows the hits on the grid.");
  }
  show("[ Test ]", lines);
}

void koh_hits_view() {
  if (no_table()) return;
  const int field = label_field();
  if (field < 0) return;
  const KohTestSummary s = test_copy(field);
  std::vector<uint8_t> cells(s.hits.size());
  for (std::size_t pe = 0; pe < cells.size(); ++pe)
    cells[pe] = static_cast<uint8_t>(field > 0 ? s.labels[pe] : koh_hit_symbol(s.hits[pe]));
  const std::string caption =
      field > 0 ? view_line(" Labels: the commonest first letter of %s among the records each PE wins",
                            app.db_table->fields[field - 1].name.data())
                : view_line(" Hits of %u records: 1 to 9, + for more, blank for none; any key returns",
                            s.presented);
  show_on_grid(cells, caption);
}

void koh_u_matrix_view() {
  const KohNet& k = koh_net;
  const std::vector<double> u = koh_u_matrix(k);
  double lowest = u.empty() ? 0.0 : u[0], highest = lowest;
  for (double v : u) {
    lowest = v < lowest ? v : lowest;
    highest = v > highest ? v : highest;
  }
  std::vector<uint8_t> cells(u.size());
  for (std::size_t pe = 0; pe < u.size(); ++pe) cells[pe] = kShades[koh_u_level(u[pe], lowest, highest)];
  show_on_grid(cells, view_line(" U-matrix: light near its neighbours, dark far; %s to %s",
                                error_text(lowest).c_str(), error_text(highest).c_str()));
}

bool koh_undo_view() {
  const int rows = koh_net.rows, cols = koh_net.cols;
  if (!koh_undo()) {
    message_box("Nothing to Undo.", 1);
    return false;
  }
  koh_draw_column(KohColumn::In);
  koh_draw_column(KohColumn::Id);
  koh_draw_column(KohColumn::Weights);
  // The grid window is the topmost one: a map of another size gets its own.
  if (koh_net.rows != rows || koh_net.cols != cols) {
    close_win(1);
    koh_draw_grid(true);
  } else {
    koh_draw_grid(false);
  }
  message_box("Map as Before the Last Command.", 1);
  return true;
}

void koh_figures_view() {
  app.figures = app.figures != 0 ? 0 : 1;
  koh_draw_header();
  message_box(app.figures != 0 ? "Run Figures On." : "Run Figures Off.", 1);
}

void koh_grid_keys_view() { show_key_guide(koh_grid_guide()); }
void koh_column_keys_view() { show_key_guide(koh_column_guide()); }
