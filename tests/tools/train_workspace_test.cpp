// The workspaces save what brevilon-train saves: the same session keyed into
// the scripted screen ends in the bytes of tests/fixtures/train, which the
// command's own tests also match. The start nets hold values that are no
// 5-decimal numbers (0.123456 under the BEP cursor), so a cell that the
// cursor only passes must keep its value on both sides.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bep/bep_session.h"
#include "bep/bep_workspace.h"
#include "dbase/training_db.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_workspace.h"
#include "netfiles/net_load.h"
#include "netfiles/net_writers.h"
#include "platform/script_backend.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "tui/screen.h"

using namespace testing_support;
using platform::kNoKeyYet;

namespace {
const std::string kFixtures = BREVILON_SOURCE_DIR "/tests/fixtures/train/";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Session {
  const char* start;
  uint16_t mode;  // F2, F8 or F9 in the workspace
  int cycles, passes;
  const char* expected;
};

void PrintTo(const Session& c, std::ostream* os) { *os << c.expected; }

class WorkspaceSessions : public ::testing::TestWithParam<Session> {};

TEST_P(WorkspaceSessions, SaveTheBytesBrevilonTrainSaves) {
  const Session& c = GetParam();
  Scripted s;
  TempDir dir;
  ASSERT_EQ(load_net((kFixtures + c.start).c_str(), 0), 1);
  const bool bep = std::string(c.start).rfind("bep", 0) == 0;
  if (c.mode == key::F9) {
    ASSERT_EQ(do_load_in((kFixtures + "table.dbf").c_str()), 1);
  }
  if (bep) {
    if (c.cycles > 0) bep_net.batch_cycle = static_cast<int16_t>(c.cycles);
    if (c.passes > 0) bep_net.batch_dbase = static_cast<int16_t>(c.passes);
  } else {
    if (c.cycles > 0) koh_net.cycles = static_cast<int16_t>(c.cycles);
    if (c.passes > 0) koh_net.dbase_batches = static_cast<int16_t>(c.passes);
  }
  // The mode key first, then nothing while the run polls, then Esc closes
  // the response or Done message and leaves the workspace.
  s.keys({c.mode});
  for (int i = 0; i < 400; ++i) s.keys({kNoKeyYet});
  s.keys({key::Esc});
  EXPECT_EQ(s.run([&] { bep ? bep_workspace() : koh_workspace(); }), -2);
  std::string out = dir.path() + "out.net";
  ASSERT_EQ(bep ? write_bep_file("", out.c_str()) : write_koh_file("", out.c_str()), 1);
  EXPECT_TRUE(read_all(out) == read_all(kFixtures + c.expected)) << c.expected;
}

INSTANTIATE_TEST_SUITE_P(BothParadigms, WorkspaceSessions,
                         ::testing::Values(Session{"bep_start.net", key::F2, 0, 0, "bep_respond.net"},
                                           Session{"bep_start.net", key::F8, 3, 0, "bep_cycle3.net"},
                                           Session{"bep_start.net", key::F9, 2, 2, "bep_batch2x2.net"},
                                           Session{"koh_start.net", key::F2, 0, 0, "koh_respond.net"},
                                           Session{"koh_start.net", key::F8, 3, 0, "koh_cycle3.net"},
                                           Session{"koh_start.net", key::F9, 2, 2, "koh_batch2x2.net"}),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           std::string name = info.param.expected;
                           return name.substr(0, name.find('.'));
                         });

// The value under the cursor survives the session on both sides.
TEST(WorkspaceSessions, TheValueUnderTheCursorIsNotRoundedToItsText) {
  for (const char* saved : {"bep_respond.net", "bep_cycle3.net"}) {
    Scripted s;
    ASSERT_EQ(load_net((kFixtures + saved).c_str(), 0), 1);
    EXPECT_EQ(bep_net.inputs[0].val, 0.123456f) << saved;
  }
}
}  // namespace
