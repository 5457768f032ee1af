// The BEP workspace's views: the test summary and the error history show
// what brevilon-train test and --log give on the same net and table, every
// view leaves the screen as it was, undo puts the net back byte for byte,
// and the run figures show beside the counters only when asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bep/bep_commands.h"
#include "bep/bep_net_history.h"
#include "bep/bep_session.h"
#include "bep/bep_workspace.h"
#include "core/app_state.h"
#include "core/pass_texts.h"
#include "dbase/training_db.h"
#include "netfiles/net_encode.h"
#include "netfiles/net_load.h"
#include "platform/pc_keys.h"
#include "shell/standard_rnhb.h"
#include "support/batch_screens.h"
#include "support/row_watch.h"
#include "support/run_tool.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {
const std::string kSamples = std::string(BREVILON_SOURCE_DIR) + "/samples/";

// Enough looks for a key that find none for any run here to go to its end.
constexpr int kQuiet = 200000;

struct Sample {
  Scripted s;
  explicit Sample(const std::string& name, bool table = true) {
    EXPECT_EQ(load_net((kSamples + name + ".net").c_str(), 0), 1);
    if (table) {
      EXPECT_EQ(do_load_in((kSamples + name + ".dbf").c_str()), 1);
    }
  }
  int run(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) s.keys({k});
    return s.run([] { bep_workspace(); });
  }
};

std::string row_of(const platform::ScriptBackend::Shown& shown, int row) {
  std::string text;
  for (int col = 0; col < 80; ++col) text.push_back(static_cast<char>(shown.cells[(row * 80 + col) * 2]));
  return text;
}

// The rows of the view's interior (columns 15 to 64) on a kept screen.
std::vector<std::string> view_rows(const platform::ScriptBackend::Shown& shown) {
  std::vector<std::string> rows;
  for (int row = 2; row <= 23; ++row) rows.push_back(row_of(shown, row).substr(15, 50));
  return rows;
}

bool contains(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& r : rows)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

ToolRun train(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-train"), args); }

std::string match(const std::string& text, const char* pattern) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(text, m, std::regex(pattern))) << pattern << "\n" << text;
  return m.size() > 1 ? m[1].str() : "";
}
}  // namespace

TEST(BepViews, TestShowsWhatTheTrainerPrintsAndChangesNothing) {
  Sample w("iris");
  w.s.backend.keep_screens = true;
  EXPECT_EQ(w.run({key::AltA, 'x'}), -1);
  const auto& shown = w.s.backend.screens;
  ASSERT_EQ(shown.size(), 3u);  // the cell before, the view, the cell after
  EXPECT_TRUE(shown[0].cells == shown[2].cells) << "the screen comes back as it was";
  const std::string top = row_of(shown[1], 1).substr(14, 52);
  EXPECT_EQ(top.front(), '\xDA');
  EXPECT_EQ(top.back(), '\xBF');
  EXPECT_EQ(top.find("[ Test ]"), 22u);
  const std::vector<std::string> rows = view_rows(shown[1]);

  const ToolRun t = train({"test", kSamples + "iris.net", kSamples + "iris.dbf"});
  ASSERT_EQ(t.status, 0) << t.err;
  const std::string sum = match(t.out, "sum of squared errors ([0-9.]+);");
  const std::string mse = match(t.out, "mean squared error ([0-9.]+) ");
  const std::string accuracy = match(t.out, "accuracy ([0-9.]+) ");
  const std::string right = match(t.out, "accuracy [0-9.]+ \\(([0-9]+) of 150 records");
  EXPECT_EQ(rows[0], " 150 records presented once, nothing learnt       ");
  EXPECT_TRUE(contains(rows, " Sum of squared errors " + std::string(14 - sum.size(), ' ') + sum)) << sum;
  EXPECT_TRUE(contains(rows, " Mean squared error    " + std::string(14 - mse.size(), ' ') + mse)) << mse;
  EXPECT_TRUE(contains(rows, " Accuracy              " + std::string(14 - accuracy.size(), ' ') + accuracy));
  EXPECT_TRUE(contains(rows, "   (" + right + " of 150 records: the largest output"));
  // The confusion matrix, row by row.
  for (const char* species : {"SETOSA", "VERSICOLOR", "VIRGINICA"}) {
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(t.out, m, std::regex(std::string(species) + " +([0-9]+) +([0-9]+) +([0-9]+)\n")));
    char line[64];
    std::snprintf(line, sizeof line, " %-11s%6s%6s%6s", species, m[1].str().c_str(), m[2].str().c_str(),
                  m[3].str().c_str());
    EXPECT_TRUE(contains(rows, line)) << line;
  }
}

TEST(BepViews, TestLeavesEveryByteOfTheNet) {
  Sample w("iris");
  w.run({});
  const std::string before = bep_file_bytes(bep_net);
  w.run({key::AltA, 'x'});
  EXPECT_TRUE(bep_file_bytes(bep_net) == before);
  EXPECT_EQ(app.db_record, 1);
}

TEST(BepViews, TestWithoutATableSaysSo) {
  Sample w("xor", false);
  w.run({key::AltA});
  EXPECT_TRUE(find_text("No Database File is Loaded..."));
}

TEST(BepViews, HistoryShowsThePassErrorsTheTrainerLogs) {
  TempDir dir;
  const ToolRun t = train({"batch", kSamples + "xor.net", kSamples + "xor.dbf", dir.path() + "out.net",
                           "--passes", "30", "--log", dir.path() + "log.csv"});
  ASSERT_EQ(t.status, 0) << t.err;
  std::vector<std::string> logged;
  std::stringstream csv(file_contents(dir.path() + "log.csv"));
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) logged.push_back(line.substr(line.find(',') + 1));
  ASSERT_EQ(logged.size(), 30u);

  Sample w("xor");
  bep_net.batch_dbase = 30;
  w.s.backend.keep_screens = true;
  w.run(batch_keys(kQuiet, {key::AltL, 'x'}));
  ASSERT_EQ(bep_pass_errors.passes(), 30u);
  for (std::size_t i = 0; i < 30; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", bep_pass_errors.errors()[i]);
    EXPECT_EQ(text, logged[i]) << "pass " << i + 1;
  }
  const auto& shown = w.s.backend.screens;
  ASSERT_GE(shown.size(), 3u);
  const std::vector<std::string> rows = view_rows(shown[shown.size() - 2]);
  EXPECT_TRUE(shown[shown.size() - 3].cells == shown.back().cells) << "the screen comes back as it was";
  EXPECT_EQ(rows[0], " 30 passes since the net was loaded" + std::string(15, ' '));
  EXPECT_EQ(rows[1], " sum of squared output errors per pass" + std::string(12, ' '));
  // Nineteen rows fit: not every pass shows, but the first and the last do.
  int shown_passes = 0;
  for (std::size_t r = 3; r < rows.size(); ++r) {
    const int pass = std::stoi(rows[r].substr(0, 8));
    const double logged_value = std::stod(logged[static_cast<std::size_t>(pass - 1)]);
    EXPECT_EQ(rows[r].substr(9, 12),
              std::string(12 - error_text(logged_value).size(), ' ') + error_text(logged_value));
    if (r == 3) {
      EXPECT_EQ(pass, 1);
    }
    if (r + 1 == rows.size()) {
      EXPECT_EQ(pass, 30);
    }
    ++shown_passes;
  }
  EXPECT_EQ(shown_passes, 19);
}

TEST(BepViews, UndoPutsTheNetBackByteForByteAfterABatchAndARandomize) {
  Sample w("xor");
  bep_net.batch_dbase = 5;
  w.run({});
  const std::string start = bep_file_bytes(bep_net);
  // F9, then Alt-R over the trained net; the key of each message box is taken.
  std::vector<uint16_t> keys = batch_keys(kQuiet, {'x', key::AltR, 'x'});
  w.run(keys);
  const std::string randomized = bep_file_bytes(bep_net);
  ASSERT_FALSE(randomized == start);
  EXPECT_EQ(bep_pass_errors.passes(), 5u);
  w.run({key::AltU, 'x'});
  const std::string trained = bep_file_bytes(bep_net);
  EXPECT_FALSE(trained == start);
  EXPECT_FALSE(trained == randomized);
  EXPECT_EQ(bep_pass_errors.passes(), 5u);
  w.run({key::AltU});
  EXPECT_TRUE(find_text("Net as Before the Last Command."));
  w.s.keys({'x'});
  w.run({});
  EXPECT_TRUE(bep_file_bytes(bep_net) == start);
  EXPECT_EQ(bep_pass_errors.passes(), 0u) << "the undone run's passes go with it";
  w.run({key::AltU});
  EXPECT_TRUE(find_text("Nothing to Undo."));
}

TEST(BepViews, KeyGuideListsTheWorkspaceKeysAndTheScreenComesBack) {
  Sample w("xor");
  w.s.backend.keep_screens = true;
  w.run({key::AltK, 'x'});
  const auto& shown = w.s.backend.screens;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].cells == shown[2].cells);
  EXPECT_NE(row_of(shown[1], 1).find("[ Keys: BEP workspace ]"), std::string::npos);
  EXPECT_EQ(row_of(shown[1], 2).substr(0, 40), "\xB3 typing     replaces the cell's text   ");
  EXPECT_EQ(row_of(shown[1], 9).substr(0, 40), "\xB3 F2         respond: the outputs       ");
}

// A view's key ends the edit of a cell as the workspace's command keys do:
// the typed text is committed first.
TEST(BepViews, AViewKeyCommitsTheTypedCell) {
  Sample w("xor");
  w.run({});
  w.s.type("0.5");
  w.run({key::AltK, 'x'});
  EXPECT_EQ(bep_net.inputs[0].val, 0.5f);
  EXPECT_EQ(std::string(bep_net.cell_text[0][0].data()), " 0.50000");
}

// The figures go right of the "[ PE Out ]" window's frame on row 24, only
// when asked for: row 24 is otherwise as before.
TEST(BepViews, FiguresShowThePassAndTheLastPassesErrorOnlyWhenAsked) {
  for (int figures : {0, 1}) {
    SCOPED_TRACE(figures);
    Sample w("xor");
    bep_net.batch_dbase = 3;
    app.figures = static_cast<int16_t>(figures);
    watch_key_reads();
    w.run(batch_keys(kQuiet, {}));
    ASSERT_EQ(bep_pass_errors.passes(), 3u);
    bool second_pass_seen = false, done_seen = false;
    for (const std::string& row : seen_rows) {
      if (row.rfind("  Dbase Batch: 1 -> 3  ", 0) == 0 && row.find("Pass 2") != std::string::npos) {
        EXPECT_EQ(row.substr(54, 22), run_figures(2, true, bep_pass_errors.errors()[0]));
        second_pass_seen = true;
      }
      if (row.rfind("  Dbase Batch Done... ", 0) == 0) {
        done_seen = true;
        if (figures)
          EXPECT_EQ(row.substr(54, 22), run_figures(3, true, bep_pass_errors.errors()[2]));
        else
          EXPECT_EQ(row.substr(53), std::string(27, ' '));
      }
      if (!figures) {
        EXPECT_EQ(row.find("Pass "), std::string::npos) << row;
      }
    }
    EXPECT_EQ(second_pass_seen, figures == 1);
    EXPECT_TRUE(done_seen);
  }
}

// Each command that changes many weights keeps the net first, the layer
// commands and Standard: RNhB among them.
TEST(BepViews, EveryCommandThatChangesManyWeightsCanBeUndone) {
  using Command = uint16_t (*)();
  struct Case {
    const char* name;
    Command command;
    int layer;     // the layer bar's item for the layer commands
    bool changes;  // on the sample: its first record's inputs are 0, its PEs lettered
  };
  const Case cases[] = {
      {"Randomize All", bep_randomize_all, 0, true},     {"Normalize All", bep_normalize_all, 0, true},
      {"In Randomize", bep_randomize_inputs, 0, true},   {"In Normalize", bep_normalize_inputs, 0, false},
      {"Out Randomize", bep_randomize_targets, 0, true}, {"Layer Randomize", bep_randomize_layer, 1, true},
      {"Layer Normalize", bep_normalize_layer, 2, true}, {"Layer Numbers", bep_layer_number_ids, 1, true},
      {"Layer Disable", bep_toggle_layer, 2, true},      {"Alphabet ID's", bep_ids_alpha, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample w("xor");
    const std::string before = bep_file_bytes(bep_net);
    bep_run.menu_layer = static_cast<int16_t>(c.layer);
    // The message the command leaves is answered by the key after it.
    w.s.keys({'x', 'x'});
    w.s.run([&] { c.command(); });
    EXPECT_EQ(bep_file_bytes(bep_net) == before, !c.changes);
    EXPECT_EQ(bep_undo_levels(), 1u);
    ASSERT_TRUE(bep_undo());
    EXPECT_TRUE(bep_file_bytes(bep_net) == before);
  }
  Sample w("xor");
  const std::string loaded = bep_file_bytes(bep_net);
  w.s.keys({key::AltU, 'x'});
  w.s.run([] { bep_standard(); });
  EXPECT_TRUE(bep_file_bytes(bep_net) == loaded);
}

// Every view and message of the workspace closes on a key it takes, the
// workspace then exactly as before.
TEST(BepViews, EveryViewShowsItselfAndLeavesTheScreenAsItWas) {
  struct Case {
    uint16_t key;
    const char* shows;
  };
  const Case cases[] = {{key::AltL, "[ Error History ]"},
                        {key::AltA, "[ Test ]"},
                        {key::AltK, "[ Keys: BEP workspace ]"},
                        {key::AltU, "Nothing to Undo."},
                        {key::AltG, "Run Figures On."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Sample w("xor");
    w.s.backend.keep_screens = true;
    w.run({c.key, key::Esc});
    const auto& shown = w.s.backend.screens;
    ASSERT_EQ(shown.size(), 3u);
    bool found = false;
    for (int row = 0; row < 25; ++row)
      found = found || row_of(shown[1], row).find(c.shows) != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_TRUE(shown[0].cells == shown[2].cells);
  }
  EXPECT_EQ(app.figures, 1);
}
