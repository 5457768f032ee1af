// The sample nets are what samples/regenerate.sh makes, and the sample BEP
// nets learn their tables through brevilon-train batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bep/bep_record_loader.h"
#include "bep/bep_runs.h"
#include "bep/bep_session.h"
#include "bep/bep_workspace_data.h"
#include "core/app_state.h"
#include "dbase/db_record_count.h"
#include "dbase/training_db.h"
#include "netfiles/net_load.h"
#include "support/run_tool.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {
const std::string kSamples = std::string(BREVILON_SOURCE_DIR) + "/samples/";

// The summed squared difference between targets and outputs of each record,
// over the unmasked output rows, as the workspace would show it after F2.
std::vector<double> record_errors(const std::string& net, const std::string& table) {
  Scripted s;
  std::vector<double> errors;
  EXPECT_EQ(load_net(net.c_str(), 0), 1) << net;
  EXPECT_EQ(do_load_in(table.c_str()), 1) << table;
  bep_workspace_opening(bep_net, bep_run);
  for (int r = 1; r <= db_record_count(); ++r) {
    app.db_record = static_cast<int16_t>(r);
    bep_load_record();
    bep_workspace_refresh(bep_net, bep_run, 0);
    bep_respond_sweep(bep_net);
    double e = 0.0;
    for (int i = 0; i < kBepRows; ++i) {
      if (bep_net.cell_mask[i][10]) continue;
      double d = bep_net.targets[i].val - bep_net.pes[i][bep_net.last_layer].out;
      e += d * d;
    }
    errors.push_back(e);
  }
  db_release();
  return errors;
}
}  // namespace

TEST(Samples, CommittedNetsAreWhatTheScriptMakes) {
  TempDir out;
  const ToolRun r = run_tool("bash", {kSamples + "regenerate.sh", built_tool("brevilon-dbf"), out.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"xor.net", "iris.net", "letters.net"}) {
    const std::string committed = file_contents(kSamples + name);
    EXPECT_FALSE(committed.empty()) << name;
    EXPECT_TRUE(committed == file_contents(out.path() + name))
        << name << " differs from what samples/regenerate.sh makes; run it and commit the result";
  }
}

namespace {
struct Trained {
  std::vector<double> before, after;
};

Trained train_sample(const std::string& net, const std::string& table, const std::string& passes) {
  TempDir out;
  const std::string trained = out.path() + "trained.net";
  const ToolRun r = run_tool(built_tool("brevilon-train"),
                             {"batch", kSamples + net, kSamples + table, trained, "--passes", passes});
  EXPECT_EQ(r.status, 0) << r.err;
  return {record_errors(kSamples + net, kSamples + table), record_errors(trained, kSamples + table)};
}

double total(const std::vector<double>& v) {
  double t = 0.0;
  for (double e : v) t += e;
  return t;
}
}  // namespace

// The net that make run opens: every record comes closer to its target.
TEST(Samples, BatchTrainingBringsEveryXorRecordCloserToItsTarget) {
  const Trained t = train_sample("xor.net", "xor.dbf", "2000");
  ASSERT_EQ(t.before.size(), 4u);
  ASSERT_EQ(t.after.size(), 4u);
  for (size_t i = 0; i < t.before.size(); ++i) EXPECT_LT(t.after[i], t.before[i]) << "record " << i + 1;
}

// Two of the species overlap and the net has no bias weights, so not every
// flower improves in a hundred passes; the table as a whole does.
TEST(Samples, BatchTrainingLowersTheIrisError) {
  const Trained t = train_sample("iris.net", "iris.dbf", "100");
  ASSERT_EQ(t.before.size(), 150u);
  EXPECT_LT(total(t.after), total(t.before) / 2);
}
