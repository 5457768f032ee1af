// The Kohonen workspace's views: the hit map, the labels, the U-matrix, the
// test summary and the error history show what brevilon-train test and
// --log give on the same map and table; any key brings the grid back as it
// was; undo puts the map back byte for byte; the views open from the grid
// and from the column editor; the header's word on the winner shows only
// under the figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/pass_texts.h"
#include "dbase/training_db.h"
#include "kohonen/koh_map_views.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_workspace.h"
#include "netfiles/net_encode.h"
#include "netfiles/net_load.h"
#include "platform/pc_keys.h"
#include "support/batch_screens.h"
#include "support/bep_screen_fixture.h"
#include "support/row_watch.h"
#include "support/run_tool.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {
const std::string kSamples = std::string(BREVILON_SOURCE_DIR) + "/samples/";
constexpr int kQuiet = 200000;

struct Letters {
  Scripted s;
  Letters() {
    EXPECT_EQ(load_net((kSamples + "letters.net").c_str(), 0), 1);
    EXPECT_EQ(do_load_in((kSamples + "letters.dbf").c_str()), 1);
  }
  int run(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) s.keys({k});
    return s.run([] { koh_workspace(); });
  }
};

using Shown = platform::ScriptBackend::Shown;

uint8_t cell_of(const Shown& shown, int col, int row) { return shown.cells[(row * 80 + col) * 2]; }
std::string row_of(const Shown& shown, int row) {
  std::string text;
  for (int col = 0; col < 80; ++col) text.push_back(static_cast<char>(cell_of(shown, col, row)));
  return text;
}
// The character in the grid cell of the PE at (r, c).
uint8_t pe_of(const Shown& shown, int r, int c) { return cell_of(shown, 28 + c, 3 + r); }

ToolRun train(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-train"), args); }

// The numbers of the map that follows title in the trainer's test report.
std::vector<std::string> report_map(const std::string& out, const std::string& title, int rows, int cols) {
  const std::size_t at = out.find(title);
  EXPECT_NE(at, std::string::npos) << title;
  std::stringstream map(out.substr(at));
  std::string line;
  std::getline(map, line);
  std::vector<std::string> cells;
  for (int i = 0; i < rows * cols; ++i) {
    std::string v;
    map >> v;
    cells.push_back(v);
  }
  return cells;
}

// The winner of each record, from the trainer's CSV rows.
std::vector<std::pair<int, int>> winners(const TempDir& dir) {
  const ToolRun t = train(
      {"test", kSamples + "letters.net", kSamples + "letters.dbf", "--csv", dir.path() + "t.csv"});
  EXPECT_EQ(t.status, 0) << t.err;
  std::stringstream csv(file_contents(dir.path() + "t.csv"));
  std::string line;
  std::getline(csv, line);
  std::vector<std::pair<int, int>> won;
  while (std::getline(csv, line)) {
    int record, row, col;
    std::sscanf(line.c_str(), "%d,%d,%d", &record, &row, &col);
    won.emplace_back(row, col);
  }
  return won;
}
}  // namespace

TEST(KohViews, HitsShowTheTrainersHitMapAndTheGridComesBack) {
  Letters w;
  w.s.backend.keep_screens = true;
  // The table has a text field: the first Alt-W asks what to show.
  w.run({key::AltW, key::Enter, 'x'});
  const auto& shown = w.s.backend.screens;
  ASSERT_EQ(shown.size(), 4u);  // the grid, the list, the hits, the grid again
  EXPECT_NE(row_of(shown[1], 3).find("[ Show ]"), std::string::npos);
  EXPECT_TRUE(shown[0].cells == shown[3].cells);
  const ToolRun t = train({"test", kSamples + "letters.net", kSamples + "letters.dbf"});
  ASSERT_EQ(t.status, 0) << t.err;
  const int rows = koh_net.rows, cols = koh_net.cols;
  const std::vector<std::string> hits = report_map(t.out, "Hits (winners per PE", rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const long n = std::stol(hits[static_cast<std::size_t>(r * cols + c)]);
      EXPECT_EQ(pe_of(shown[2], r, c), static_cast<uint8_t>(koh_hit_symbol(n))) << r << "," << c;
    }
  EXPECT_EQ(row_of(shown[2], 24).substr(0, 22), " Hits of 10 records: 1");
}

TEST(KohViews, LabelsShowTheCommonestFirstLetterOfTheRecordsEachPeWins) {
  TempDir dir;
  const auto won = winners(dir);
  ASSERT_EQ(won.size(), 10u);
  std::map<std::pair<int, int>, std::string> letters;  // in record order: A to J
  for (std::size_t i = 0; i < won.size(); ++i) letters[won[i]] += static_cast<char>('A' + i);
  Letters w;
  w.s.backend.keep_screens = true;
  // Labels chosen once: the second Alt-W asks no more.
  w.run({key::AltW, key::Down, key::Enter, 'x', key::AltW, 'x'});
  const auto& shown = w.s.backend.screens;
  ASSERT_EQ(shown.size(), 7u);  // grid, list twice, labels, grid, labels, grid
  for (const Shown* labels : {&shown[3], &shown[5]})
    for (int r = 0; r < koh_net.rows; ++r)
      for (int c = 0; c < koh_net.cols; ++c) {
        auto it = letters.find({r, c});
        // Ties go to the letter seen first.
        const char expected = it == letters.end() ? ' ' : it->second[0];
        EXPECT_EQ(pe_of(*labels, r, c), static_cast<uint8_t>(expected)) << r << "," << c;
      }
  EXPECT_NE(row_of(shown[3], 24).find("LETTER"), std::string::npos);
}

TEST(KohViews, UMatrixShadesTheTrainersFigures) {
  Letters w;
  w.s.backend.keep_screens = true;
  w.run({key::AltM, 'x'});
  const auto& shown = w.s.backend.screens;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].cells == shown[2].cells);
  const ToolRun t = train({"test", kSamples + "letters.net", kSamples + "letters.dbf"});
  const int rows = koh_net.rows, cols = koh_net.cols;
  const std::vector<std::string> printed = report_map(t.out, "U-matrix (", rows, cols);
  const std::vector<double> u = koh_u_matrix(koh_net);
  double lowest = u[0], highest = u[0];
  for (double v : u) lowest = std::min(lowest, v), highest = std::max(highest, v);
  const uint8_t shades[] = {176, 177, 178, 219};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::size_t pe = static_cast<std::size_t>(r * cols + c);
      char text[16];
      std::snprintf(text, sizeof text, "%.4f", u[pe]);
      EXPECT_EQ(printed[pe], text);
      EXPECT_EQ(pe_of(shown[1], r, c), shades[koh_u_level(u[pe], lowest, highest)]);
    }
}

TEST(KohViews, TestShowsTheTrainersQuantisationError) {
  Letters w;
  w.s.backend.keep_screens = true;
  w.run({key::AltA, 'x'});
  const auto& shown = w.s.backend.screens;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].cells == shown[2].cells);
  const ToolRun t = train({"test", kSamples + "letters.net", kSamples + "letters.dbf"});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(t.out, m, std::regex("mean distance to the winner ([0-9.]+)")));
  EXPECT_NE(
      row_of(shown[1], 4).find(" Quantisation error " + std::string(16 - m[1].length(), ' ') + m[1].str()),
      std::string::npos)
      << row_of(shown[1], 4);
  EXPECT_NE(row_of(shown[1], 2).find(" 10 records presented once, nothing learnt"), std::string::npos);
}

TEST(KohViews, HistoryShowsThePassErrorsTheTrainerLogs) {
  TempDir dir;
  const ToolRun t = train({"batch", kSamples + "letters.net", kSamples + "letters.dbf",
                           dir.path() + "out.net", "--passes", "5", "--log", dir.path() + "log.csv"});
  ASSERT_EQ(t.status, 0) << t.err;
  Letters w;
  koh_net.dbase_batches = 5;
  w.s.backend.keep_screens = true;
  w.run(batch_keys(kQuiet, {key::AltL, 'x'}));
  ASSERT_EQ(koh_pass_errors.passes(), 5u);
  std::string logged = "pass,error\n";
  for (std::size_t i = 0; i < 5; ++i) {
    char row[64];
    std::snprintf(row, sizeof row, "%zu,%.9g\n", i + 1, koh_pass_errors.errors()[i]);
    logged += row;
  }
  EXPECT_EQ(logged, file_contents(dir.path() + "log.csv"));
  const auto& shown = w.s.backend.screens;
  const Shown& view = shown[shown.size() - 2];
  EXPECT_NE(row_of(view, 2).find(" 5 passes since the net was loaded"), std::string::npos);
  EXPECT_NE(row_of(view, 3).find(" mean distance to the winner per pass"), std::string::npos);
  for (int pass = 1; pass <= 5; ++pass) {
    char text[48];
    std::snprintf(text, sizeof text, " %7d %12s ", pass,
                  error_text(koh_pass_errors.errors()[pass - 1]).c_str());
    EXPECT_EQ(row_of(view, 4 + pass).substr(27, 22), text);
  }
}

std::string map_bytes() {
  std::string bytes = koh_file_bytes(koh_net);
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c)
      bytes.append(reinterpret_cast<const char*>(koh_net.grid[r][c].weights), sizeof(float) * kKohLines);
  return bytes;
}

TEST(KohViews, UndoPutsTheMapBackByteForByteFromTheGridAndTheColumnEditor) {
  Letters w;
  koh_net.dbase_batches = 3;
  w.run({});
  const std::string start = map_bytes();
  // The key that closes "Dbase Batch Done..." is the grid's, which ignores Enter.
  w.run(batch_keys(kQuiet, {key::Enter}));
  const std::string trained = map_bytes();
  ASSERT_FALSE(trained == start);
  w.run({key::AltR, 'x'});
  ASSERT_FALSE(map_bytes() == trained);
  // From the column editor: the fields show the map put back.
  w.run({key::F10, key::AltU, 'x'});
  EXPECT_TRUE(map_bytes() == trained);
  EXPECT_EQ(text_at(2, 2, 8), value_text(koh_net.inputs[0].val));
  EXPECT_EQ(koh_pass_errors.passes(), 3u);
  w.run({key::AltU, 'x'});
  EXPECT_TRUE(map_bytes() == start);
  EXPECT_EQ(koh_pass_errors.passes(), 0u) << "the undone run's passes go with it";
  w.run({key::AltU});
  EXPECT_TRUE(find_text("Nothing to Undo."));
}

TEST(KohViews, KeyGuidesOfTheGridAndTheColumnEditor) {
  Letters w;
  w.run({key::AltK});
  EXPECT_TRUE(find_text("[ Keys: Kohonen grid ]"));
  w.s.keys({'x', key::F10, key::AltK});
  w.run({});
  EXPECT_TRUE(find_text("[ Keys: Kohonen columns ]"));
}

// The cursor's "*" hides the winner's block: under the figures the header
// says whether the cursor stands on the winner.
TEST(KohViews, TheHeaderNamesTheWinnerOnlyUnderTheFigures) {
  for (int figures : {0, 1}) {
    SCOPED_TRACE(figures);
    Letters w;
    app.figures = static_cast<int16_t>(figures);
    w.run({});
    const int win_row = koh_net.winner_row, win_col = koh_net.winner_col;
    koh_net.cursor_row = static_cast<int16_t>((win_row + 1) % koh_net.rows);
    w.run({});
    EXPECT_EQ(text_at(44, 1, 6), "      ");
    koh_net.cursor_row = static_cast<int16_t>(win_row);
    koh_net.cursor_col = static_cast<int16_t>(win_col);
    w.run({});
    EXPECT_EQ(text_at(44, 1, 6), figures ? " Win  " : "      ");
  }
}

TEST(KohViews, FiguresShowThePassAndTheLastPassesMeanDistance) {
  Letters w;
  koh_net.dbase_batches = 3;
  app.figures = 1;
  watch_key_reads();
  w.run(batch_keys(kQuiet, {}));
  ASSERT_EQ(koh_pass_errors.passes(), 3u);
  bool seen = false;
  for (const std::string& row : seen_rows)
    if (row.rfind("  Dbase Batch: 2 -> 3  Cycle: 1 -> 1  ", 0) == 0) {
      EXPECT_EQ(row.substr(50, 22), run_figures(2, true, koh_pass_errors.errors()[0]));
      seen = true;
    }
  EXPECT_TRUE(seen);
  EXPECT_EQ(row_text(24).substr(50, 22), run_figures(3, true, koh_pass_errors.errors()[2]));
}

// From the grid and from the column editor, every view closes on a key it
// takes and leaves the screen exactly as before.
TEST(KohViews, EveryViewOpensFromTheGridAndTheColumnEditorAndLeavesTheScreen) {
  struct Case {
    uint16_t key;
    const char* shows;
    bool in_editor;
  };
  const Case cases[] = {
      {key::AltL, "[ Error History ]", false},
      {key::AltA, "[ Test ]", false},
      {key::AltM, "U-matrix:", false},
      {key::AltK, "[ Keys: Kohonen grid ]", false},
      {key::AltU, "Nothing to Undo.", false},
      {key::AltG, "Run Figures On.", false},
      {key::AltL, "[ Error History ]", true},
      {key::AltA, "[ Test ]", true},
      {key::AltK, "[ Keys: Kohonen columns ]", true},
      {key::AltU, "Nothing to Undo.", true},
      {key::AltG, "Run Figures On.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shows) + (c.in_editor ? " in the editor" : " in the grid"));
    Letters w;
    w.s.backend.keep_screens = true;
    if (c.in_editor) {
      w.run({key::F10, c.key, key::Esc});
    } else {
      w.run({c.key, key::Esc});
    }
    const auto& shown = w.s.backend.screens;
    const std::size_t first = c.in_editor ? 1 : 0;
    ASSERT_EQ(shown.size(), first + 3);
    bool found = false;
    for (int row = 0; row < 25; ++row)
      found = found || row_of(shown[first + 1], row).find(c.shows) != std::string::npos;
    EXPECT_TRUE(found);
    // With the figures on, the header says "Win" or three blanks: the cells
    // are otherwise the same.
    if (c.key != key::AltG) {
      EXPECT_TRUE(shown[first].cells == shown[first + 2].cells);
    }
  }
}
