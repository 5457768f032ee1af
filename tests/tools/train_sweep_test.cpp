// brevilon-train sweep: every run the batch it stands for, shards merged
// the whole sweep, a Ctrl-C keeping the finished runs, and bad input
// refused before anything is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/dbf_bytes.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

// Runs the built brevilon-train as a child process and judges it by its exit status, its printed
// text and the files it leaves. Most checks go through results.csv: a line's first column gives
// the number in the name of that run's net, and its settings columns can be handed back to batch
// as options. Every test works in a TempDir of its own, so the tests share only the sample folder.
// The Ctrl-C test spawns the program itself, because it needs the process id while the sweep is
// still running.
extern char** environ;

namespace {
const std::string kSamples = BREVILON_SOURCE_DIR "/samples/";

std::string train() { return built_tool("brevilon-train"); }

// Splits at every comma and knows no quoting. The header line is row 0, so a sweep of n runs gives
// n + 1 rows.
std::vector<std::vector<std::string>> csv_rows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(file_contents(path));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
    // getline yields nothing after a final comma: "3,0.5," would give two fields. The empty third
    // one is added here, so that column numbers hold and an empty last column can be read.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    rows.push_back(fields);
  }
  return rows;
}

// Brings a figure from results.csv to six significant digits, the form looked for in what batch
// prints: "0.12345678" becomes "0.123457". An empty field makes stod throw.
std::string six(const std::string& number) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::stod(number));
  return text;
}

// One sweep to replay: the sample files, the arguments that span its runs, and the names of the
// settings columns. The order of options must match results.csv, since a column is found by its
// position alone.
struct Grid {
  const char* net;
  const char* table;
  std::vector<std::string> lists;
  // results.csv's columns that are batch options, in order, after "run".
  std::vector<std::string> options;
};
}  // namespace

// Each line of a small sweep of either paradigm: the net it kept is the
// one batch saves with the line's settings, its errors the ones batch
// prints, its validation the mean squared error test prints.
TEST(TrainSweep, EveryRunIsTheBatchItStandsFor) {
  // Each grid is 2 x 2 x 2 = 8 runs: two seeds, two values for each of two other settings, and a
  // single pass count. Names without a leading dash, rows and cols, are columns that batch takes
  // only joined as --grid.
  const Grid grids[] = {
      {"xor.net",
       "xor.dbf",
       {"--seeds", "1-2", "--eta", "0.3,0.6", "--hidden", "2,22", "--passes", "40"},
       {"--seed", "--eta", "--gain", "--hidden", "--cycles", "--passes"}},
      {"letters.net",
       "letters.dbf",
       {"--seeds", "5-6", "--grid", "4x4,6x8", "--rate-scale", "0.5,1", "--passes", "8"},
       {"--seed", "rows", "cols", "--rate-scale", "--alpha", "--auto-pe-norm", "--cycles", "--passes"}},
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.net);
    TempDir dir;
    const std::string out = dir.path() + "sweep";
    // --keep-all leaves a net for every line, not just the best, and the loop below opens each of
    // them. Validating on the training table lets the test command repeat the figure from the same
    // records.
    std::vector<std::string> args = {"sweep", kSamples + g.net, kSamples + g.table, out, "--keep-all", "-j",
                                     "3",     "--validate",     kSamples + g.table};
    args.insert(args.end(), g.lists.begin(), g.lists.end());
    ToolRun r = run_tool(train(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv_rows(out + "/results.csv");
    // The header and eight runs.
    ASSERT_EQ(rows.size(), 9u);
    const bool bep = std::string(g.net) == "xor.net";
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const auto& row = rows[i];
      std::vector<std::string> batch = {"batch", kSamples + g.net, kSamples + g.table, dir.path() + "b.net"};
      for (std::size_t c = 0; c < g.options.size(); ++c) {
        // Column 0 is the run number, so option c stands in column c + 1.
        const std::string& value = row[c + 1];
        // An empty field means the setting does not apply to the run, so batch gets no such
        // option.
        if (value.empty() || g.options[c][0] != '-') continue;
        batch.insert(batch.end(), {g.options[c], value});
      }
      // For a map, columns 2 and 3 follow the run and the seed: "6" and "8" become --grid 6x8.
      if (!bep) batch.insert(batch.end(), {"--grid", row[2] + "x" + row[3]});
      ToolRun b = run_tool(train(), batch);
      ASSERT_EQ(b.status, 0) << b.err;
      char run_net[32];
      std::snprintf(run_net, sizeof run_net, "/run-%06d.net", std::stoi(row[0]));
      // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
      EXPECT_TRUE(file_contents(dir.path() + "b.net") == file_contents(out + run_net)) << "run " << row[0];
      // The results follow the settings. With the six options of xor, column 7 is the first pass
      // error, 8 the last pass and 9 the validation; with the eight of letters they start at 9,
      // and 12 is the topographic error.
      const std::size_t first = g.options.size() + 1;
      EXPECT_NE(b.out.find("first pass " + six(row[first]) + ", last pass " + six(row[first + 1])),
                std::string::npos)
          << b.out;
      ToolRun t = run_tool(train(), {"test", out + run_net, kSamples + g.table});
      char validation[64];
      // The CSV figure is rounded to the decimals test prints, so the two can be compared as text.
      std::snprintf(validation, sizeof validation,
                    bep ? "mean squared error %.6f" : "mean distance to the winner %.6f",
                    std::stod(row[first + 2]));
      EXPECT_NE(t.out.find(validation), std::string::npos) << validation;
      if (bep) continue;
      // A map's line also carries the topographic error test gives.
      std::snprintf(validation, sizeof validation, "topographic error %.4f", std::stod(row[first + 3]));
      EXPECT_NE(t.out.find(validation), std::string::npos) << validation << "\n" << t.out;
    }
  }
}

// A sweep run as shards and merged leaves the lines and the best net of
// the whole sweep (the times aside).
TEST(TrainSweep, ShardsMergedAreTheWholeSweep) {
  TempDir dir;
  const std::vector<std::string> sweep = {kSamples + "iris.net", kSamples + "iris.dbf"};
  // Three seeds and two rates make six runs.
  const std::vector<std::string> lists = {"--seeds",  "1-3", "--eta",      "0.2,0.5",
                                          "--passes", "6",   "--validate", kSamples + "iris.dbf"};
  // The lambda must return void, because ASSERT_EQ leaves it with a plain return.
  auto run = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"sweep", sweep[0], sweep[1], dir.path() + out};
    args.insert(args.end(), lists.begin(), lists.end());
    args.insert(args.end(), extra.begin(), extra.end());
    ToolRun r = run_tool(train(), args);
    ASSERT_EQ(r.status, 0) << r.err;
  };
  run("whole", {});
  std::vector<std::string> merge = {"sweep", "--merge", dir.path() + "merged"};
  // Six runs do not divide evenly into four shards, so the merge has to cope with shards of
  // different sizes.
  for (int i = 0; i < 4; ++i) {
    run("shard" + std::to_string(i), {"--shard", std::to_string(i) + "/4", "-j", "1"});
    merge.push_back(dir.path() + "shard" + std::to_string(i));
  }
  ToolRun m = run_tool(train(), merge);
  ASSERT_EQ(m.status, 0) << m.err;
  // The time is the last column and differs from one execution to the next. The rows are taken by
  // value, and the header loses its last name as well.
  auto without_time = [](std::vector<std::vector<std::string>> rows) {
    for (auto& row : rows) row.pop_back();
    return rows;
  };
  const auto whole = without_time(csv_rows(dir.path() + "whole/results.csv"));
  EXPECT_EQ(whole.size(), 7u);
  EXPECT_EQ(without_time(csv_rows(dir.path() + "merged/results.csv")), whole);
  EXPECT_TRUE(file_contents(dir.path() + "merged/best.net") == file_contents(dir.path() + "whole/best.net"));
  EXPECT_EQ(file_contents(dir.path() + "merged/sweep.txt"), file_contents(dir.path() + "whole/sweep.txt"));
}

// Ctrl-C during a long sweep: the runs under way stop, the finished ones
// keep their lines and nets, and the status says it was interrupted.
TEST(TrainSweep, CtrlCKeepsTheFinishedRuns) {
  TempDir dir;
  const std::string out = dir.path() + "sweep", program = train();
  // 500 runs of 200 passes are meant to outlast the wait below, so that the signal arrives in the
  // middle of the sweep.
  const std::vector<std::string> args = {program,
                                         "sweep",
                                         kSamples + "iris.net",
                                         kSamples + "iris.dbf",
                                         out,
                                         "--seeds",
                                         "1-500",
                                         "--passes",
                                         "200",
                                         "-j",
                                         "2",
                                         "--keep-all"};
  std::vector<char*> argv;
  // argv only points into the strings of args, so args must stay alive and unchanged until the
  // spawn. The cast is there because posix_spawn takes pointers to non-const char.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child go to /dev/null, which keeps its output out of the test log
  // and needs no pipe to be drained.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, and 0 means the child was started.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Until two runs have finished, or the sweep ended by itself.
  for (int waited = 0; waited < 6000 && csv_rows(out + "/results.csv").size() < 3; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait ends at three rows, the header and two runs, or after 6000 naps of 10 ms, about a
  // minute. The id stays valid even if the child has ended, since it is not reaped before waitpid.
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The program has to catch the signal and exit by itself; being killed by SIGINT would fail
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  // 130 is the shell's convention for an interrupt: 128 + 2, the number of SIGINT.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // Read again after the exit, as more runs may have finished since the last poll.
  const auto rows = csv_rows(out + "/results.csv");
  ASSERT_GE(rows.size(), 3u);
  // All 500 runs with the header would be 501 rows, so fewer shows that the sweep was cut short.
  EXPECT_LT(rows.size(), 501u);
  std::size_t kept = 0;
  for (const auto& entry : fs::directory_iterator(out))
    kept += entry.path().filename().string().rfind("run-", 0) == 0;
  // Equal counts rule out a net left by a run that has no line. The loop below then checks that
  // the numbers match too.
  EXPECT_EQ(kept, rows.size() - 1);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    char run_net[32];
    std::snprintf(run_net, sizeof run_net, "/run-%06d.net", std::stoi(rows[i][0]));
    EXPECT_TRUE(fs::exists(out + run_net)) << run_net;
  }
  EXPECT_TRUE(fs::exists(out + "/best.net"));
}

// Bad input: one line naming the fault, status 2, and nothing written.
TEST(TrainSweep, BadInputIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  dir.write("file", "not a folder");
  dir.make_dir("full");
  dir.write("full/x", "");
  // Both fields are character fields four wide, so the first record reads "abcd" and "efgh" and
  // offers no number to feed an input.
  const std::string text_table = write_table(
      dir, "text.dbf", dbf_bytes({{"A", 'C', 4}, {"B", 'C', 4}}, {"abcdefgh", "ijklmnop"}));
  const std::string xor_net = kSamples + "xor.net", xor_table = kSamples + "xor.dbf";
  const std::string letters = kSamples + "letters.net", letters_table = kSamples + "letters.dbf";
  // args follows the word sweep, and says is a piece of the expected message.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{xor_net, xor_table, "out", "--eta", ""}, "--eta lists an empty value"},
      {{xor_net, xor_table, "out", "--seeds", "5-1"}, "runs backwards"},
      {{xor_net, xor_table, "out"}, "sweep needs a list of settings"},
      {{xor_net, xor_table, "file", "--eta", "0.5"}, "is a file"},
      {{xor_net, xor_table, "full", "--eta", "0.5"}, "holds files already"},
      {{xor_net, xor_table, "out", "--eta", "0.5", "--shard", "3/2"}, "I runs from 0 to N-1"},
      {{xor_net, text_table, "out", "--eta", "0.5"}, "feeds no input row"},
      {{xor_net, xor_table, "out", "--hidden", "2/3"}, "the net has 1 hidden layer"},
      {{xor_net, xor_table, "out", "--grid", "4x4"}, "is a setting of Kohonen nets"},
      {{letters, letters_table, "out", "--eta", "0.5"}, "is a setting of BEP nets"},
      {{letters, letters_table, "out", "--rate-scale", "0"}, "no neighbourhood"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sweep"};
    // The words out, file and full stand for paths in the temporary folder; other arguments pass
    // unchanged.
    for (const std::string& a : c.args)
      args.push_back(a == "out" || a == "file" || a == "full" ? dir.path() + a : a);
    SCOPED_TRACE(c.says);
    ToolRun r = run_tool(train(), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline means the message is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Checked after each case, so a folder left by one refusal cannot influence the next.
    EXPECT_FALSE(fs::exists(dir.path() + "out"));
    EXPECT_EQ(file_contents(dir.path() + "file"), "not a folder");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() + "full"), fs::directory_iterator()), 1);
  }
}

// new bep --hidden masks the PEs of the hidden layers past the count, as
// F3 on their ID cells does: the masked rows of Layer1 and the weight rows
// of Layer2 they feed.
TEST(TrainNew, HiddenMasksThePesPastTheCount) {
  TempDir dir;
  ToolRun n = run_tool(train(), {"new", "bep", dir.path() + "n.net", "--seed", "1", "--layers", "3",
                                 "--hidden", "5/3", "--inputs", "1-2", "--targets", "3"});
  ASSERT_EQ(n.status, 0) << n.err;
  ToolRun s = run_tool(train(), {"show", dir.path() + "n.net"});
  ASSERT_EQ(s.status, 0) << s.err;
  // Looks up the layer's name with its comma, then the first mask list after it, and cuts that
  // line at its end. If either is absent, substr throws and the test fails.
  auto masked_rows = [&](const std::string& layer) {
    const std::size_t at = s.out.find("weight rows masked:", s.out.find(layer + ","));
    return s.out.substr(at, s.out.find('\n', at) - at);
  };
  // Rows count from 0: with 5 PEs kept, 0 to 4 stay in use and masking starts at 5. The second
  // count, 3, does the same one layer further on.
  EXPECT_EQ(masked_rows("Layer2"), "weight rows masked: 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21");
  EXPECT_EQ(masked_rows("Layer3"), "weight rows masked: 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21");
  // A net of one layer has only its output layer, so there is nothing for a hidden count to apply
  // to.
  ToolRun bad = run_tool(train(), {"new", "bep", dir.path() + "m.net", "--layers", "1", "--hidden", "4"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("no hidden layer"), std::string::npos) << bad.err;
}
