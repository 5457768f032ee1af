// The nets brevilon-train holds are its own: several trained at once in one
// process, each on a thread of its own, end in the bytes that brevilon-train
// saves for each in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bep/bep_dialog.h"
#include "kohonen/koh_dialogs.h"
#include "netfiles/net_encode.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "tools/brevilon-train/train_files.h"
#include "tools/brevilon-train/train_monitor.h"
#include "tools/brevilon-train/train_sessions.h"

using namespace testing_support;

namespace {
const std::string kSamples = BREVILON_SOURCE_DIR "/samples/";

struct Job {
  const char* net;
  const char* table;
  int passes;
};

// The job's batch as the command's own parts run it, on a state of its own.
std::string trained_here(const Job& job) {
  TrainState state;
  const Paradigm p = load_net_file(state, kSamples + job.net);
  open_table_file(state, kSamples + job.table);
  if (p == Paradigm::Bep)
    state.bep.batch_dbase = bep_clamp_batch_dbase(job.passes);
  else
    state.koh.net().dbase_batches = koh_clamp_dbase_batches(job.passes);
  PassLog log(p == Paradigm::Koh);
  batch_session(state, log);
  return p == Paradigm::Bep ? bep_file_bytes(state.bep) : koh_file_bytes(state.koh.net());
}
}  // namespace

TEST(TrainManyNets, NetsTrainedAtOnceInOneProcessAreThoseOfSeparateProcesses) {
  // Both paradigms, and one net twice with different passes.
  const Job jobs[] = {{"xor.net", "xor.dbf", 300},
                      {"iris.net", "iris.dbf", 12},
                      {"letters.net", "letters.dbf", 40},
                      {"xor.net", "xor.dbf", 301}};
  TempDir dir;
  std::vector<std::string> alone;
  for (const Job& job : jobs) {
    const std::string out = dir.path() + "out" + std::to_string(alone.size()) + ".net";
    ToolRun r = run_tool(built_tool("brevilon-train"), {"batch", kSamples + job.net, kSamples + job.table,
                                                        out, "--passes", std::to_string(job.passes)});
    ASSERT_EQ(r.status, 0) << r.err;
    alone.push_back(file_contents(out));
    ASSERT_FALSE(alone.back().empty());
  }
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> together(std::size(jobs));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(jobs); ++i)
      threads.emplace_back([&, i] { together[i] = trained_here(jobs[i]); });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < std::size(jobs); ++i)
      EXPECT_TRUE(together[i] == alone[i])
          << "round " << round << ", " << jobs[i].net << " for " << jobs[i].passes << " passes";
  }
}
