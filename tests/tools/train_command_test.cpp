// brevilon-train as a user runs it: the nets it saves against files made
// independently by tests/fixtures/train/gen_train.py, its errors, Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/dbf_bytes.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {
using testing_support::TempDir;

// Both macros must expand to string literals, because they are joined to the text beside them at
// compile time. kFixtures ends in a slash, so a file name is appended to it directly.
const std::string kTool = BREVILON_BINARY_DIR "/brevilon-train";
const std::string kFixtures = BREVILON_SOURCE_DIR "/tests/fixtures/train/";

// Reads in binary mode so that net and table bytes are compared exactly as they lie on disk. A
// file that cannot be opened gives an empty string, not an error.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The status stays -1 until finish() fills it in, with the exit code or with 128 plus the number
// of the signal that ended the process.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Returns as soon as the child is forked, so a test can signal the tool while it works. Each pid
// must then go to finish(), which reaps the child. Both files are truncated on opening, so nothing
// from an earlier run in the same directory is left in them. Standard input is inherited.
pid_t start(const std::vector<std::string>& args, const std::string& out_file, const std::string& err_file) {
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    // execv takes pointers to non-const char but does not write through them, hence the casts. The
    // pointers refer to kTool and to the strings in args, which live until the exec, and the list
    // has to end with a null pointer.
    argv.push_back(const_cast<char*>(kTool.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kTool.c_str(), argv.data());
    // Reached only if execv failed. _exit rather than exit keeps the child from running the test
    // program's exit handlers and flushing its copy of the parent's buffered output. 127 is the
    // shell's status for a command that could not be run.
    _exit(127);
  }
  return pid;
}

// dir must be the directory whose stdout.txt and stderr.txt were given to start(). They are read
// only after waitpid, when the tool has written all it will write. The wait has no time limit.
Outcome finish(pid_t pid, const TempDir& dir) {
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome r;
  // A tool killed by SIGINT (signal 2) gives 128 + 2 = 130, the same number as one that catches
  // the signal and exits with 130. The Ctrl-C tests therefore also look at the message and the
  // saved net.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_all(dir.path() + "stdout.txt");
  r.err = read_all(dir.path() + "stderr.txt");
  return r;
}

// Waits for the tool to end. Runs in one directory share the two output files, which is fine one
// after another because each result is read into the Outcome before the next run truncates them.
Outcome run_tool(const TempDir& dir, const std::vector<std::string>& args) {
  return finish(start(args, dir.path() + "stdout.txt", dir.path() + "stderr.txt"), dir);
}

// One command line and the net it must save. start and expected are file names under kFixtures.
// warnings has a default, so a case that expects a silent standard error can leave it out.
struct SessionCase {
  std::vector<std::string> args;  // NET, TABLE and OUT are filled in
  std::string start, expected;
  std::vector<std::string> warnings = {};  // about TABLE, on standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SessionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.expected; }

class TrainSessions : public ::testing::TestWithParam<SessionCase> {};

TEST_P(TrainSessions, SavesWhatTheProgramSavesAfterTheSameSession) {
  const SessionCase& c = GetParam();
  TempDir dir;
  std::string net = kFixtures + c.start, table = kFixtures + "table.dbf", out = dir.path() + "out.net";
  // The tool gets the fixtures by their own path, not as copies, so these snapshots show whether a
  // run altered a file that other tests also read.
  std::string net_before = read_all(net), table_before = read_all(table);
  std::vector<std::string> args;
  // Only an argument that equals a placeholder as a whole is replaced; all others pass through
  // unchanged.
  for (const std::string& a : c.args)
    args.push_back(a == "NET" ? net : a == "TABLE" ? table : a == "OUT" ? out : a);
  Outcome r = run_tool(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  // Standard error is compared in full, so the warnings must come in the listed order and a case
  // without warnings demands an empty one.
  std::string warned;
  for (const std::string& w : c.warnings) warned += "brevilon-train: warning: " + table + ": " + w + "\n";
  EXPECT_EQ(r.err, warned);
  // Equality inside EXPECT_TRUE keeps a mismatch from dumping two binary nets into the test log;
  // the expected file's name is printed instead.
  EXPECT_TRUE(read_all(out) == read_all(kFixtures + c.expected)) << c.expected;
  EXPECT_TRUE(read_all(net) == net_before);
  EXPECT_TRUE(read_all(table) == table_before);
}

// The digits in an expected file's name follow the options: cycle3 is --cycles 3, batch2x2 is two
// passes of two cycles. The two batch cases give --cycles and --passes in opposite order, so the
// order of options is covered too.
INSTANTIATE_TEST_SUITE_P(
    BothParadigms, TrainSessions,
    ::testing::Values(
        SessionCase{{"respond", "NET", "OUT"}, "bep_start.net", "bep_respond.net"},
        SessionCase{{"cycle", "NET", "OUT", "--cycles", "3"}, "bep_start.net", "bep_cycle3.net"},
        SessionCase{{"batch", "NET", "TABLE", "OUT", "--cycles", "2", "--passes", "2"},
                    "bep_start.net",
                    "bep_batch2x2.net",
                    {"input row 4 (field 9), input row 5 (field 5 (NAME), of type C), input row 6 (field 0), "
                     "target row 1 (field 5 (NAME), of type C) and target row 9 (field 10) name no number or "
                     "logical field of the table (it has 6 fields): masked, they feed nothing",
                     "field 1 (A) feeds input row 0 and target row 2: the net is taught its own input",
                     "target row 2 (field 1, A) lies outside the sigmoid's range 0 to 1 in 1 of 3 "
                     "records, the first record 2 with 1.1; the net cannot learn it (brevilon-dbf "
                     "import --scale scales a column)"}},
        SessionCase{{"respond", "NET", "OUT"}, "koh_start.net", "koh_respond.net"},
        SessionCase{{"cycle", "NET", "OUT", "--cycles", "3"}, "koh_start.net", "koh_cycle3.net"},
        SessionCase{{"batch", "NET", "TABLE", "OUT", "--passes", "2", "--cycles", "2"},
                    "koh_start.net",
                    "koh_batch2x2.net",
                    {"input line 4 (field 9), input line 5 (field 5 (NAME), of type C) and input line 6 "
                     "(field 0) name no number or logical field of the table (it has 6 fields): masked, they "
                     "feed nothing"}}),
    [](const ::testing::TestParamInfo<SessionCase>& info) {
      // A GoogleTest parameter name may hold only letters, digits and underscores and must be
      // unique in the suite, so the name is cut at the dot: bep_batch2x2.net becomes bep_batch2x2.
      return info.param.expected.substr(0, info.param.expected.find('.'));
    });

TEST(TrainCommand, LogHasARowPerPassAndChangesNothingInOut) {
  TempDir dir;
  std::string net = kFixtures + "bep_start.net", table = kFixtures + "table.dbf";
  Outcome plain = run_tool(dir, {"batch", net, table, dir.path() + "a.net", "--passes", "4"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  Outcome logged = run_tool(
      dir, {"batch", net, table, dir.path() + "b.net", "--passes", "4", "--log", dir.path() + "log.csv"});
  ASSERT_EQ(logged.status, 0) << logged.err;
  EXPECT_TRUE(read_all(dir.path() + "a.net") == read_all(dir.path() + "b.net"));
  std::string csv = read_all(dir.path() + "log.csv");
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with this prefix.
  EXPECT_EQ(csv.rfind("pass,error\n1,", 0), 0u) << csv;
  // One header line and four rows, one for each of the 4 passes.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
  EXPECT_NE(logged.out.find("error: first pass"), std::string::npos);
}

// Sets the row count at byte 282 and the column count at byte 284, each as a low byte followed by
// a zero byte, so both arguments must lie in 0..255. The length of the file is not adjusted: a
// caller that wants the PE data to match the new grid must resize the result itself.
std::string koh_with_grid(int rows, int cols) {
  std::string bytes = read_all(kFixtures + "koh_start.net");
  bytes[282] = static_cast<char>(rows);
  bytes[283] = 0;
  bytes[284] = static_cast<char>(cols);
  bytes[285] = 0;
  return bytes;
}

// Clears bytes 206 to 281, the 76 bytes that end just before the row count at 282, so the grid
// itself stays as it was.
std::string koh_without_rates() {
  std::string bytes = read_all(kFixtures + "koh_start.net");
  for (int i = 206; i < 282; ++i) bytes[i] = 0;
  return bytes;
}

struct BadCase {
  const char* name;
  std::vector<std::string> args;  // files of the temporary directory by name
  const char* names;              // what the one error line must mention
};

TEST(TrainCommand, BatchSaysHowManyRecordsItTrainedOnPastThe32767) {
  TempDir dir;
  std::vector<std::string> records = testing_support::numbered_records(100000, 6);
  // Doubling the text turns 6 characters into the 12 that the two fields N and T, 6 wide each,
  // take up in a record.
  for (std::string& r : records) r += r;  // the same number in the input field and the target field
  std::string table = testing_support::write_table(
      dir, "large.dbf", testing_support::dbf_bytes({{"N", 'N', 6}, {"T", 'N', 6}}, records));
  std::string net = dir.path() + "one.net", out = dir.path() + "out.net";
  // A net of one layer that reads field 1 (N) and is taught field 2 (T), so every record feeds
  // both sides.
  ASSERT_EQ(run_tool(dir, {"new", "bep", net, "--layers", "1", "--inputs", "1", "--targets", "2"}).status, 0);
  for (const char* passes : {"1", "2"}) {
    Outcome r = run_tool(dir, {"batch", net, table, out, "--passes", passes});
    EXPECT_EQ(r.status, 0) << r.err;
    // This sentence uses the singular for one pass, while the count in brackets checked below
    // reads "passes" even for 1.
    std::string said = std::string("trained on the 100000 records of the table, ") + passes +
                       (std::string(passes) == "1" ? " pass\n" : " passes\n");
    EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(" + std::string(passes) + " passes)"), std::string::npos) << r.out;
  }
}

TEST(TrainCommand, BadInputIsOneLineWithStatus2AndLeavesOutAlone) {
  TempDir dir;
  dir.write("bep.net", read_all(kFixtures + "bep_start.net"));
  dir.write("koh.net", read_all(kFixtures + "koh_start.net"));
  dir.write("table.dbf", read_all(kFixtures + "table.dbf"));
  // The replacement tag is 8 characters long, like the one it replaces, so all later offsets stay
  // the same and only the tag is wrong.
  dir.write("wrongtag.net", "Koh v1.0" + read_all(kFixtures + "koh_start.net").substr(8));
  dir.write("biggrid.net", koh_with_grid(23, 5));
  dir.write("norates.net", koh_without_rates());
  dir.write("notable.dbf", std::string(200, 'x'));
  const std::vector<BadCase> cases = {
      {"missing net", {"respond", "none.net", "out.net"}, "none.net"},
      {"wrong tag", {"respond", "wrongtag.net", "out.net"}, "wrongtag.net"},
      {"grid outside storage", {"cycle", "biggrid.net", "out.net"}, "biggrid.net"},
      {"missing table", {"batch", "bep.net", "none.dbf", "out.net"}, "none.dbf"},
      {"not a table", {"batch", "koh.net", "notable.dbf", "out.net"}, "notable.dbf"},
      {"unknown option", {"cycle", "bep.net", "out.net", "--fast"}, "--fast"},
      {"cycles too small", {"cycle", "bep.net", "out.net", "--cycles", "0"}, "--cycles"},
      {"passes too large", {"batch", "bep.net", "table.dbf", "out.net", "--passes", "10000"}, "--passes"},
      {"cycles no number", {"cycle", "koh.net", "out.net", "--cycles", "many"}, "--cycles"},
      {"no neighbourhood", {"cycle", "norates.net", "out.net"}, "neighbourhood"},
      {"no neighbourhood batch", {"batch", "norates.net", "table.dbf", "out.net"}, "neighbourhood"},
      {"out is the net", {"respond", "bep.net", "bep.net"}, "bep.net"},
      {"missing argument", {"batch", "bep.net", "out.net"}, "batch: OUT is missing (batch NET TABLE OUT)"},
      {"one argument too many", {"respond", "bep.net", "out.net", "x"}, "\"x\" is one operand too many"},
      {"option without its value", {"cycle", "bep.net", "out.net", "--cycles"}, "--cycles needs a value"},
      {"new without a kind", {"new"}, "new needs bep or kohonen next"},
      {"new of another kind", {"new", "bam", "out.net"}, "new takes bep or kohonen, not \"bam\""},
      {"eta beyond a float", {"new", "bep", "out.net", "--eta", "1e39"}, "--eta takes a number within"},
      {"eta in hexadecimal", {"new", "bep", "out.net", "--eta", "0x1p-1"}, "--eta takes a decimal number"},
      {"alpha the dialog clamps",
       {"new", "kohonen", "out.net", "--alpha", "2"},
       "--alpha lies in 0..0.99999"},
      {"rate the dialog clamps", {"new", "kohonen", "out.net", "--rates", "1,2"}, "a rate lies in -1..1"},
      {"standard input twice", {"test", "-", "-"}, "standard input (-) is read once"},
      {"OUT to standard output", {"respond", "bep.net", "-"}, "OUT cannot be standard output"},
  };
  for (const BadCase& c : cases) {
    // Written afresh for each case, so that a case which did overwrite OUT cannot affect the next
    // one.
    dir.write("out.net", "keep me");
    std::string bep_before = read_all(dir.path() + "bep.net");
    std::vector<std::string> args;
    for (const std::string& a : c.args)
      args.push_back(a.find('.') != std::string::npos && a[0] != '-' ? dir.path() + a : a);
    Outcome r = run_tool(dir, args);
    EXPECT_EQ(r.status, 2) << c.name;
    // File names are looked for without their directory, which still matches when the message
    // shows the full path.
    EXPECT_NE(r.err.find(c.names), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name;
    EXPECT_EQ(read_all(dir.path() + "out.net"), "keep me") << c.name;
    EXPECT_TRUE(read_all(dir.path() + "bep.net") == bep_before) << c.name;
  }
}

// A net file can hold any bits: a Kohonen map whose weights are no numbers
// or infinite is still shown, the U-matrix's range over its finite
// distances and the others as full blocks.
TEST(TrainCommand, ShowsAMapWhoseWeightsAreNoNumbers) {
  TempDir dir;
  std::string bytes = koh_with_grid(1, 3);
  // 300 bytes of header and 94 bytes for each of the 3 PEs, so the length agrees with the 1 by 3
  // grid set above.
  bytes.resize(300 + 3 * 94);
  // The bit patterns of a quiet NaN and of positive infinity in IEEE single precision.
  const uint32_t nan = 0x7fc00000, inf = 0x7f800000;
  // Weights begin 6 bytes into a PE's record and take 4 bytes each, so the two writes land at 306
  // and 404. memcpy is used because the bytes of a string need not be aligned for a 32-bit value.
  std::memcpy(&bytes[300 + 6], &nan, 4);           // the first PE's first weight
  std::memcpy(&bytes[300 + 94 + 6 + 4], &inf, 4);  // the second PE's second weight
  dir.write("odd.net", bytes);
  Outcome r = run_tool(dir, {"show", dir.path() + "odd.net"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("U-matrix"), std::string::npos) << r.out;
  // Both neighbouring pairs of this one-row map include the second PE, whose weight is infinite,
  // so no distance is finite and all three cells are full blocks.
  EXPECT_NE(r.out.find("\n  \u2588\u2588\u2588\n"), std::string::npos) << r.out;
}

TEST(TrainCommand, CtrlCStopsTheRunWritesOutAndExits130) {
  for (const char* start_net : {"bep_start.net", "koh_start.net"}) {
    TempDir dir;
    std::string out = dir.path() + "out.net";
    // 9999 passes of 999 cycles are meant to outlast the wait below, so that the signal arrives in
    // the middle of training.
    pid_t pid = start(
        {"batch", kFixtures + start_net, kFixtures + "table.dbf", out, "--passes", "9999", "--cycles", "999"},
        dir.path() + "stdout.txt", dir.path() + "stderr.txt");
    // The tool needs this time to start, load its files and make some updates; a signal sent too
    // early would find the net still equal to the one it began with.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(pid, SIGINT);
    Outcome r = finish(pid, dir);
    EXPECT_EQ(r.status, 130) << start_net << r.err;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    std::string saved = read_all(out), begun = read_all(kFixtures + start_net);
    // The size and the 8-byte tag must match the starting net, and the content must differ: OUT is
    // a whole net with some training in it, not a cut-off file or a plain copy.
    ASSERT_EQ(saved.size(), begun.size()) << start_net;
    EXPECT_EQ(saved.substr(0, 8), begun.substr(0, 8));
    EXPECT_FALSE(saved == begun) << "the updates made before Ctrl-C are kept";
  }
}

// Ctrl-C during a long batch: the log holds every pass finished, each
// written as it ended, and the summary counts them and the records past.
TEST(TrainCommand, CtrlCLeavesALogOfEveryFinishedPassAndASummaryThatCountsThem) {
  for (const char* start_net : {"bep_start.net", "koh_start.net"}) {
    TempDir dir;
    const std::string out = dir.path() + "out.net", log = dir.path() + "log.csv";
    pid_t pid = start({"batch", kFixtures + start_net, kFixtures + "table.dbf", out, "--passes", "9999",
                       "--cycles", "999", "--log", log, "--quiet"},
                      dir.path() + "stdout.txt", dir.path() + "stderr.txt");
    // The rows are there while the run goes on.
    std::string rows;
    // Polls for at most 500 times 20 ms, about 10 seconds, until the log has 4 line ends: the
    // header and three finished passes.
    for (int i = 0; i < 500 && std::count(rows.begin(), rows.end(), '\n') < 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      rows = read_all(log);
    }
    EXPECT_GE(std::count(rows.begin(), rows.end(), '\n'), 4)
        << start_net << ": the log is written as the run goes";
    kill(pid, SIGINT);
    Outcome r = finish(pid, dir);
    ASSERT_EQ(r.status, 130) << start_net << r.err;
    // Read again once the tool has ended, since further passes may have finished between the last
    // poll and the signal.
    rows = read_all(log);
    ASSERT_EQ(rows.rfind("pass,error\n", 0), 0u) << rows;
    const long passes = std::count(rows.begin(), rows.end(), '\n') - 1;
    std::istringstream lines(rows);
    std::string line;
    std::getline(lines, line);
    // The header was consumed above, so row k must carry pass number k, with no pass missing or
    // written twice.
    for (long k = 1; k <= passes; ++k) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(line.substr(0, line.find(',')), std::to_string(k)) << start_net;
    }
    const std::string said = "trained on the 3 records of the table, " + std::to_string(passes) +
                             " of 9999 passes and ";
    const size_t at = r.out.find(said);
    ASSERT_NE(at, std::string::npos) << start_net << "\n" << r.out;
    // stol reads the digits at the given place and stops at the first other character. With 5
    // finished passes and a summary going on "2 more (17", more is 2; the 6 added below skips
    // "more (", so presented is 17, which equals 5 * 3 + 2.
    const long more = std::stol(r.out.substr(at + said.size()));
    const size_t in_brackets = r.out.find("more (", at);
    ASSERT_NE(in_brackets, std::string::npos) << r.out;
    const long presented = std::stol(r.out.substr(in_brackets + 6));
    // A third record would complete the pass, which would then be counted among the passes.
    EXPECT_LT(more, 3);
    EXPECT_EQ(presented, passes * 3 + more) << r.out;
    EXPECT_NE(r.out.find("(" + std::to_string(passes) + " passes)"), std::string::npos) << r.out;
  }
}

TEST(TrainCommand, NewNetsAreReproducibleWithASeedAndFitTheirOptions) {
  TempDir dir;
  // args comes by value, so each call edits its own copy. For {"bep", "--seed", "8"} the two
  // inserts give "new", path, "bep", and the swap puts the kind before the path, the order the
  // command expects.
  auto make = [&](const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), dir.path() + name);
    args.insert(args.begin(), "new");
    std::swap(args[1], args[2]);  // new KIND OUT ...
    Outcome r = run_tool(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return read_all(dir.path() + name);
  };
  std::string a = make("a.net", {"bep", "--seed", "7", "--inputs", "1-2", "--targets", "3", "--layers", "2"});
  std::string b = make("b.net", {"bep", "--seed", "7", "--inputs", "1-2", "--targets", "3", "--layers", "2"});
  std::string c = make("c.net", {"bep", "--seed", "8"});
  ASSERT_EQ(a.size(), 11994u);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  Outcome shown = run_tool(dir, {"show", dir.path() + "a.net"});
  // Asking for 2 layers leaves Layer3 and Layer4 off and makes Layer2 the output layer.
  EXPECT_NE(shown.out.find("Layer3 off  Layer4 off   (output layer: Layer2)"), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("  2  \"3\"    yes"), std::string::npos) << shown.out;

  std::string k = make("k.net", {"kohonen", "--rows", "3", "--cols", "4", "--rates", "0.5,0.25",
                                 "--randomize", "--seed", "1"});
  // A 3 by 4 map has 12 PEs, so the file is 300 + 94 * 12 = 1428 bytes long.
  EXPECT_EQ(k.size(), 300u + 94u * 12u);
  Outcome koh = run_tool(dir, {"show", dir.path() + "k.net", "--table", kFixtures + "table.dbf"});
  EXPECT_EQ(koh.status, 0) << koh.err;
  // The first value of --rates, 0.5, is the one shown as Self.
  EXPECT_NE(koh.out.find(" Self                  0.50000"), std::string::npos) << koh.out;
  EXPECT_NE(koh.out.find("U-matrix"), std::string::npos);
  EXPECT_NE(koh.out.find("Hits over the 3 records"), std::string::npos);
}

}  // namespace

namespace {
// A table written by brevilon-dbf from CSV text.
std::string import_table(const TempDir& dir, const std::string& name, const std::string& csv) {
  // Files are named after name, so a second call with the same name replaces the earlier CSV and
  // table, as the loop below does with "t".
  dir.write(name + ".csv", csv);
  const std::string table = dir.path() + name + ".dbf";
  // The qualified run_tool takes the path of a program; the one in this file's unnamed namespace
  // runs only brevilon-train.
  const testing_support::ToolRun r = testing_support::run_tool(testing_support::built_tool("brevilon-dbf"),
                                                               {"import", dir.path() + name + ".csv", table});
  EXPECT_EQ(r.status, 0) << r.err;
  return table;
}

// A batch that could not learn anything is refused before it starts, and OUT
// is left alone; a target the sigmoid cannot reach gets a warning.
TEST(TrainCommand, RefusesTablesThatFeedNothingAndWarnsOfUnreachableTargets) {
  TempDir dir;
  const std::string xor_net = BREVILON_SOURCE_DIR "/samples/xor.net";
  const std::string letters = BREVILON_SOURCE_DIR "/samples/letters.net";
  struct Case {
    const char* what;
    std::string net, csv;
    std::string err;  // after "brevilon-train: TABLE: "
  };
  // The import picks the field types from the values: letters give a text field and digits a
  // number, so "0,0,a" makes two of three fields numeric and leaves the target without a number.
  // The third case is a header with no rows.
  const Case cases[] = {
      {"text only", xor_net, "a,b,c\nx,y,z\n",
       "feeds no input row of the net: no unmasked In ID names an N or L field of the table (it has 3 fields, "
       "0 of them N or L)\n"},
      {"no target field", xor_net, "x1,x2,t\n0,0,a\n",
       "feeds no target row of the net: no unmasked Out ID names an N or L field of the table (it has 3 fields, "
       "2 of them N or L)\n"},
      {"no records", xor_net, "x1,x2,y\n", "the table has no records to present\n"},
      {"kohonen, text only", letters, "a\nx\n",
       "feeds no input line of the net: no unmasked input ID names an N or L field of the table (it has 1 "
       "fields, 0 of them N or L)\n"},
  };
  for (const Case& c : cases) {
    const std::string table = import_table(dir, "t", c.csv);
    dir.write("out.net", "keep me");
    Outcome r = run_tool(dir, {"batch", c.net, table, dir.path() + "out.net"});
    EXPECT_EQ(r.status, 2) << c.what;
    // The whole of standard error is compared, so a refusal must come without any warning before
    // it.
    EXPECT_EQ(r.err, "brevilon-train: " + table + ": " + c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(read_all(dir.path() + "out.net"), "keep me") << c.what;
  }
  // The y column holds 0, 250, -1 and 0. Two of the 4 values lie outside 0 to 1, and the first of
  // them is in record 2, with 250. The message counts records and fields from 1 but target rows
  // from 0.
  const std::string far = import_table(dir, "far", "x1,x2,y\n0,0,0\n0,1,250\n1,0,-1\n1,1,0\n");
  Outcome r = run_tool(dir, {"batch", xor_net, far, dir.path() + "out.net", "--passes", "1"});
  // Unlike the refusals above, an unreachable target does not stop the run: the status is 0 and
  // the warning is all there is on standard error.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "brevilon-train: warning: " + far +
                ": target row 0 (field 3, Y) lies outside the sigmoid's range 0 to 1 in 2 of 4 records, "
                "the first record 2 with 250; the net cannot learn it (brevilon-dbf import --scale scales "
                "a column)\n");
}
}  // namespace
