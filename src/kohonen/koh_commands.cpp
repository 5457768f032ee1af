/*
 * Both commands call koh_keep_for_undo before koh_net changes, hold the busy notice up only while
 * the operation runs, then show a message and return 0.
 */
#include "kohonen/koh_commands.h"

#include "core/random_unit.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_operations.h"
#include "kohonen/koh_session.h"
#include "tui/notices.h"

uint16_t koh_randomize_all() {
  koh_keep_for_undo();
  busy_notice();
  koh_op_randomize_all(koh_net, program_random());
  close_notice();
  message_box("Inputs and PEs Randomized.", 0);
  return 0;
}

uint16_t koh_normalize_all() {
  koh_keep_for_undo();
  busy_notice();
  koh_op_normalize_all(koh_net);
  close_notice();
  message_box("Inputs and PEs Normalized.", 0);
  return 0;
}
