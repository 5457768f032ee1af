/*
 * Both commands close the busy notice before the message box opens, and return 0 whatever the
 * operation did.
 */
#include "kohonen/koh_commands.h"

#include "kohonen/koh_operations.h"
#include "tui/notices.h"

uint16_t koh_randomize_all() {
  busy_notice();
  koh_op_randomize_all();
  close_notice();
  message_box("Inputs and PEs Randomized.", 0);
  return 0;
}

uint16_t koh_normalize_all() {
  busy_notice();
  koh_op_normalize_all();
  close_notice();
  message_box("Inputs and PEs Normalized.", 0);
  return 0;
}
