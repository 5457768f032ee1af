/*
 * Builds the workspace's views as lists of text lines and shows them in one window over the layer
 * columns, or answers with a message box. The test view does the most: it runs the test on a copy
 * of the net, turns the summary into lines and adds the confusion matrix when the targets form
 * classes. The undo and figures views change session state; the test leaves the session's net
 * alone.
 */
#include "bep/bep_views.h"

#include <string>
#include <vector>

#include "bep/bep_key_guide.h"
#include "bep/bep_net_history.h"
#include "bep/bep_screen.h"
#include "bep/bep_session.h"
#include "bep/bep_test_summary.h"
#include "core/app_state.h"
#include "core/pass_texts.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "tui/key_guide.h"
#include "tui/notices.h"
#include "tui/screen.h"
#include "tui/text_view.h"

namespace {
// The views lie over the four layer columns, rows 1 to 24, as the run
// windows do.
constexpr int kLeft = 14, kRight = 65, kTop = 1, kBottom = 24;
// The space inside the frame: 65 - 14 - 1 = 50 columns and 24 - 1 - 1 = 22 lines.
constexpr std::size_t kWidth = kRight - kLeft - 1, kRows = kBottom - kTop - 1;

uint16_t show(const char* title, const std::vector<std::string>& lines) {
  return show_text_view(kLeft, kTop, kRight, kBottom, Attr_Dialog, title, lines);
}

// The name of the table field that feeds target row i, or "target i".
std::string target_name(const BepNet& n, const DbfTable& t, int i) {
  // Field numbers count from 1 while fields counts from 0. A number outside the table falls back
  // to the row's own name, such as target4 for row 4.
  const int f = field_number(field_text(n.cell_text[i][11]));
  if (f >= 1 && f <= t.nfields) return t.fields[f - 1].name.data();
  return "target" + std::to_string(i);
}

// Appends the matrix to lines. Class c is an index into rows.targeted, which leads through
// rows.out to the net row that names it. The caller must rule out BepClasses::None, which would be
// labelled as 0/1.
void add_matrix(std::vector<std::string>& lines, const BepTestSummary& s, const BepTestRows& rows,
                const BepNet& n, const DbfTable& t) {
  const bool classes = s.classes == BepClasses::OneOfN;
  lines.push_back(classes ? " Confusion: rows target, columns largest output"
                          : " Confusion: rows target, columns output");
  // As many columns as the window holds.
  const std::size_t shown = s.side < 6 ? s.side : 6;
  // Twelve blanks match the width of the row labels below, one space and 11 characters. Six
  // columns of 6 then end at 48 of the 50 available; a seventh would need 54.
  std::string head(12, ' ');
  for (std::size_t c = 0; c < shown; ++c) {
    const std::string name = classes
                                 ? "out" +
                                       std::to_string(rows.out[static_cast<std::size_t>(rows.targeted[c])])
                                 : (c == 0 ? "out 0" : "out 1");
    head += view_line("%6s", name.c_str());
  }
  lines.push_back(head);
  // The lines already above the matrix count towards kRows, so a large matrix is cut at the
  // bottom.
  for (std::size_t a = 0; a < s.side && lines.size() < kRows; ++a) {
    std::string label = classes ? target_name(n, t, rows.out[static_cast<std::size_t>(rows.targeted[a])])
                                : (a == 0 ? "target 0" : "target 1");
    std::string row = view_line(" %-11.11s", label.c_str());
    for (std::size_t c = 0; c < shown; ++c) row += view_line("%6ld", s.matrix[a * s.side + c]);
    lines.push_back(row);
  }
  if (shown < s.side) lines.push_back(view_line(" (the first %zu of %zu columns)", shown, s.side));
}
}  // namespace

void bep_history_view() {
  show("[ Error History ]",
       history_lines(bep_pass_errors, "sum of squared output errors per pass", kWidth, kRows));
}

void bep_test_view() {
  if (app.db_open != 1) {
    message_box("No Database File is Loaded...", 1);
    return;
  }
  // A copy takes the records: nothing in the session's net changes.
  busy_notice();
  // The run state is copied as well, because preparing the test takes both by reference and may
  // change them.
  BepNet net = bep_net;
  BepRunState ws = bep_run;
  const BepTestRows rows = bep_test_prepare(net, ws);
  const BepTestSummary s = bep_test_present(net, rows, *app.db_table);
  close_notice();
  std::vector<std::string> lines;
  lines.push_back(view_line(" %u records presented once, nothing learnt", s.presented));
  lines.push_back(view_line(" %zu inputs and %zu targets fed, out = Layer%d", rows.in.size(), s.targets,
                            bep_net.last_layer + 1));
  lines.emplace_back();
  if (s.targets == 0 || s.presented == 0) {
    lines.push_back(" No target row is fed by the table.");
  } else {
    lines.push_back(view_line(" Sum of squared errors %14.6f", s.total_error));
    lines.push_back(view_line(" Mean squared error    %14.6f", s.mean_squared_error()));
    lines.push_back("   (per record and output)");
    // One-of-N judges whole records, so right is set against presented. The 0/1 case judges single
    // outputs: 10 records with 2 targets give 20, hence judged there.
    if (s.classes == BepClasses::OneOfN) {
      lines.push_back(view_line(" Accuracy              %14.4f", s.accuracy()));
      lines.push_back(view_line("   (%ld of %u records: the largest output", s.right, s.presented));
      lines.push_back("   is the target's 1)");
    } else if (s.classes == BepClasses::ZeroOne) {
      lines.push_back(view_line(" Accuracy              %14.4f", s.accuracy()));
      lines.push_back(view_line("   (%ld of %ld outputs: each output is 1", s.right, s.judged));
      lines.push_back("   from 0.5 on, else 0)");
    }
    // With None some target was neither 0 nor 1, so the errors above stand without accuracy or
    // matrix.
    if (s.classes != BepClasses::None) {
      lines.emplace_back();
      add_matrix(lines, s, rows, bep_net, *app.db_table);
    }
  }
  show("[ Test ]", lines);
}

bool bep_undo_view() {
  if (!bep_undo()) {
    message_box("Nothing to Undo.", 1);
    return false;
  }
  // Redrawn before the message, so that the box appears over the restored net.
  bep_draw_workspace();
  message_box("Net as Before the Last Command.", 1);
  return true;
}

// Any nonzero setting turns to 0, and the message reads the new value.
void bep_figures_view() {
  app.figures = app.figures != 0 ? 0 : 1;
  message_box(app.figures != 0 ? "Run Figures On." : "Run Figures Off.", 1);
}

void bep_keys_view() { show_key_guide(bep_workspace_guide()); }
