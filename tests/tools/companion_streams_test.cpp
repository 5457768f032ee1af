// "-" for standard input and output, the seed a new net says, and the
// settings a new net warns of.
#include <gtest/gtest.h>

#include <regex>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {
// Runs the two companions through train and dbf and compares what they write in different ways of
// running them. Input read from "-" must give what the named file gives, rows sent to "-" must
// equal the rows written to a file, and a net made with the seed that was announced must equal the
// first net byte for byte. Most expectations therefore come from a second run of the same tool,
// not from stored output. Messages on standard error are compared as whole texts, so an extra line
// there fails a test.
const std::string kSamples = BREVILON_SOURCE_DIR "/samples/";

// Without streams the tool gets a default ToolStreams, which the tests use for runs that name
// their files.
ToolRun train(const std::vector<std::string>& args, const ToolStreams& streams = {}) {
  return run_tool(built_tool("brevilon-train"), args, streams);
}
ToolRun dbf(const std::vector<std::string>& args, const ToolStreams& streams = {}) {
  return run_tool(built_tool("brevilon-dbf"), args, streams);
}

// What is read from "-" is what the file gives, through a pipe or as a file.
TEST(CompanionStreams, StandardInputStandsForAFileWhereAStreamFits) {
  TempDir dir;
  const std::string csv = file_contents(kSamples + "iris.csv");
  // Both imports are given the same date, because a dBASE header records a date of last update:
  // without it the byte comparison of a.dbf and b.dbf could depend on the day of the run.
  const ToolRun from_file = dbf(
      {"import", kSamples + "iris.csv", dir.path() + "a.dbf", "--date", "20260101"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  for (bool piped : {true, false}) {
    SCOPED_TRACE(piped ? "piped" : "a file");
    const ToolStreams in{csv, piped};
    const ToolRun r = dbf({"import", "-", dir.path() + "b.dbf", "--date", "20260101"}, in);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_contents(dir.path() + "b.dbf") == file_contents(dir.path() + "a.dbf"));
    EXPECT_EQ(r.out.rfind("standard input: 150 records", 0), 0u) << r.out;

    const std::string table = file_contents(kSamples + "iris.dbf");
    const ToolRun shown = dbf({"show", "-"}, {table, piped}),
                  stats = dbf({"show", "-", "--stats"}, {table, piped});
    const ToolRun shown_file = dbf({"show", kSamples + "iris.dbf"});
    const ToolRun stats_file = dbf({"show", kSamples + "iris.dbf", "--stats"});
    // The first line names the source, "standard input" or the path, so it is cut off on both
    // sides and the rest compared. The cut needs a newline in the output: with none, substr
    // throws.
    EXPECT_EQ(shown.out.substr(shown.out.find('\n')), shown_file.out.substr(shown_file.out.find('\n')));
    EXPECT_EQ(shown.out.rfind("standard input: dBASE III table", 0), 0u);
    EXPECT_EQ(stats.out.substr(stats.out.find('\n')), stats_file.out.substr(stats_file.out.find('\n')));

    const ToolRun tested = train({"test", kSamples + "iris.net", "-"}, {table, piped});
    EXPECT_EQ(tested.status, 0) << tested.err;
    // Here the whole output is compared, so the report must not name where its table came from.
    EXPECT_EQ(tested.out, train({"test", kSamples + "iris.net", kSamples + "iris.dbf"}).out);

    const std::string net = file_contents(kSamples + "letters.net");
    EXPECT_EQ(train({"show", "-"}, {net, piped}).out, train({"show", kSamples + "letters.net"}).out);
    const ToolRun json = train({"export", "-"}, {net, piped});
    EXPECT_EQ(json.out, train({"export", kSamples + "letters.net"}).out);
    // The JSON just exported is fed back in: net to JSON to net must give the same bytes, which
    // shows that the export loses nothing of this net.
    const ToolRun back = train({"import", "-", dir.path() + "back.net"}, {json.out, piped});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(file_contents(dir.path() + "back.net") == net);
  }
  // With no input given, the empty stream is refused as not being a net, with status 2 and the
  // source called "standard input".
  const ToolRun nothing = train({"show", "-"});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_EQ(
      nothing.err,
      "brevilon-train: standard input: not a net file (it does not start with \"BEP v1.1\", \"BEP v1.0\" "
      "or \"Koh v1.1\")\n");
}

// With --csv - or --log -, standard output carries the rows alone, and what
// the command says goes to standard error.
TEST(CompanionStreams, RowsOnStandardOutputLeaveItToThem) {
  TempDir dir;
  const std::string net = kSamples + "xor.net", table = kSamples + "xor.dbf";
  const ToolRun to_file = train({"test", net, table, "--csv", dir.path() + "t.csv"});
  const ToolRun to_out = train({"test", net, table, "--csv", "-"});
  ASSERT_EQ(to_out.status, 0) << to_out.err;
  EXPECT_EQ(to_out.out, file_contents(dir.path() + "t.csv"));
  // The report that goes to standard output when the rows go to a file must appear unchanged on
  // standard error when the rows take its place.
  EXPECT_EQ(to_out.err, to_file.out);

  // OUT is a placeholder. It becomes a.net in the run that logs to a file and b.net in the run
  // that logs to standard output, so that both nets exist at the end and can be compared.
  for (const std::vector<std::string>& run : {std::vector<std::string>{"cycle", net, "OUT", "--cycles", "5"},
                                              {"batch", net, table, "OUT", "--passes", "3"}}) {
    std::vector<std::string> with_file = run, with_out = run;
    for (std::string& a : with_file) a = a == "OUT" ? dir.path() + "a.net" : a;
    for (std::string& a : with_out) a = a == "OUT" ? dir.path() + "b.net" : a;
    with_file.insert(with_file.end(), {"--log", dir.path() + "log.csv"});
    with_out.insert(with_out.end(), {"--log", "-"});
    const ToolRun logged = train(with_file), streamed = train(with_out);
    ASSERT_EQ(streamed.status, 0) << streamed.err;
    EXPECT_EQ(streamed.out, file_contents(dir.path() + "log.csv")) << run[0];
    EXPECT_EQ(streamed.err, logged.out) << run[0];
    // Where the log goes must not change what the net learns.
    EXPECT_TRUE(file_contents(dir.path() + "a.net") == file_contents(dir.path() + "b.net")) << run[0];
  }
}

// Without --seed a new net's seed comes from the system and is said; given
// back as --seed it makes the same net.
TEST(CompanionStreams, ANewNetSaysTheSeedThatMakesItAgain) {
  TempDir dir;
  // regex_match has to cover all of standard error, so nothing but this line may be said. The seed
  // is captured twice to check that the number announced and the one in the advice agree.
  const std::regex said("brevilon-train: seed ([0-9]+); --seed ([0-9]+) makes this net again\n");
  for (const std::vector<std::string>& kind :
       {std::vector<std::string>{"bep", "--layers", "2"}, {"kohonen", "--randomize", "--rows", "3"}}) {
    std::vector<std::string> seeds;
    for (const char* name : {"a.net", "b.net"}) {
      // The output path has to stay at index 2, since the second run replaces it there; the
      // options of the kind follow it. For bep this gives new, bep, the path, --layers, 2.
      std::vector<std::string> args = {"new", kind[0], dir.path() + name};
      args.insert(args.end(), kind.begin() + 1, kind.end());
      const ToolRun r = train(args);
      ASSERT_EQ(r.status, 0) << r.err;
      std::smatch m;
      ASSERT_TRUE(std::regex_match(r.err, m, said)) << r.err;
      EXPECT_EQ(m[1], m[2]);
      seeds.push_back(m[1]);
      args[2] = dir.path() + "again.net";
      // m points into r.err, so r has to live until the seed has been copied into args.
      args.insert(args.end(), {"--seed", m[1]});
      const ToolRun again = train(args);
      EXPECT_EQ(again.err, "");
      EXPECT_TRUE(file_contents(dir.path() + "again.net") == file_contents(dir.path() + name)) << kind[0];
    }
    // Two nets made at once differ (their seeds are alike once in 2^32).
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_FALSE(file_contents(dir.path() + "a.net") == file_contents(dir.path() + "b.net")) << kind[0];
  }
  // A net that draws nothing has no seed to say.
  EXPECT_EQ(train({"new", "kohonen", dir.path() + "c.net"}).err, "");
}

TEST(CompanionStreams, SettingsNoNetLearnsWithAreWarnedOf) {
  TempDir dir;
  // The --sigmoid row has to stay last: all rows write n.net, and the check after the loop reads
  // the net the last one left.
  struct Case {
    std::vector<std::string> options;
    std::string warning;  // after "brevilon-train: warning: "
  } cases[] = {
      {{"--eta", "5"}, "an Eta above 1 (--eta 5) overshoots and seldom learns; Eta lies in 0..1"},
      {{"--eta", "-1"}, "--eta -1 is stored as its size, as the dialog stores it; Eta lies in 0..1"},
      {{"--sigmoid", "0"}, "a Sigmoid of 0 (--sigmoid 0) makes every output the same: the net cannot learn"},
  };
  for (const Case& c : cases) {
    // A seed is given so that the tool does not announce one, which leaves the warning alone on
    // standard error.
    std::vector<std::string> args = {"new", "bep", dir.path() + "n.net", "--seed", "3"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun r = train(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "brevilon-train: warning: " + c.warning + "\n");
  }
  // A warning does not change the setting: the Sigmoid of 0 is stored in the net as given.
  const ToolRun shown = train({"show", dir.path() + "n.net"});
  EXPECT_NE(shown.out.find(" Sigmoid                 0.00000"), std::string::npos) << shown.out;
}

}  // namespace
