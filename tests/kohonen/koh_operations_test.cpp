// The Kohonen operations change the map as their menu commands do, and
// show nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/random_unit.h"
#include "kohonen/koh_commands.h"
#include "kohonen/koh_operations.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_encode.h"
#include "platform/pc_keys.h"
#include "support/scripted.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
// Runs fn on a map rebuilt to the same start each time and returns its file bytes, so two results
// differ only by what fn did.
template <typename Fn>
std::string after(Fn fn) {
  koh_net.rows = 3;
  koh_net.cols = 4;
  koh_net.rnd_ratio = 0.5f;
  koh_net.masked[2] = 1;
  for (int line = 0; line < kKohLines; ++line) koh_net.inputs[line].val = 0.1f * static_cast<float>(line % 4);
  for (int r = 0; r < koh_net.rows; ++r)
    for (int c = 0; c < koh_net.cols; ++c)
      for (int line = 0; line < kKohLines; ++line) koh_net.grid[r][c].weights[line] = 0.25f;
  // Seeded last, just before fn, so an operation and its command draw the same random sequence.
  seed_random(11);
  fn();
  return koh_file_bytes(koh_net);
}
}  // namespace

TEST(KohOperations, ChangeTheMapAsTheirCommandsDoAndShowNothing) {
  struct Pair {
    void (*op)();
    uint16_t (*command)();
  };
  const Pair pairs[] = {{[] { koh_op_randomize_all(koh_net, program_random()); }, koh_randomize_all},
                        {[] { koh_op_normalize_all(koh_net); }, koh_normalize_all}};
  for (const Pair& p : pairs) {
    Scripted s;
    std::string by_op;
    // With no key queued, -2 means the operation returned by itself; waiting for a key would give
    // -1.
    EXPECT_EQ(s.run([&] { by_op = after(p.op); }), -2);
    EXPECT_EQ(Win_Avail, 0);
    // Esc answers the command's wait for a key; without it the run would stop before by_command is
    // assigned.
    s.keys({key::Esc});
    std::string by_command;
    s.run([&] { by_command = after(p.command); });
    EXPECT_TRUE(by_op == by_command);
    // Guards against both sides matching merely because neither changed the map.
    EXPECT_FALSE(by_op == after([] {}));
  }
}
