#include "shell/standard_rnhb.h"

#include "bep/bep_commands.h"
#include "bep/bep_net_history.h"
#include "bep/bep_operations.h"
#include "bep/bep_session.h"
#include "bep/bep_workspace.h"
#include "core/random_unit.h"
#include "shell/app_reset.h"
#include "tui/notices.h"

uint16_t bep_standard() {
  // The net it replaces can come back with Alt-U.
  bep_keep_for_undo();
  reset_app_state();
  bep_defaults();
  // One busy notice over the whole rebuild; the parts show nothing.
  busy_notice();
  bep_op_randomize_all(bep_net, program_random());
  bep_op_normalize_all(bep_net);
  bep_run.need_rebuild = 1;
  bep_ids_standard();
  close_notice();
  return bep_workspace();
}
