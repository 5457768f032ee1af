#include "shell/standard_rnhb.h"

#include "bep/bep_commands.h"
#include "bep/bep_net.h"
#include "bep/bep_workspace.h"
#include "shell/app_reset.h"
#include "tui/notices.h"

uint16_t bep_standard() {
  reset_app_state();
  bep_defaults();
  bep_run.quiet_run = 1;
  busy_notice();
  bep_randomize_all();
  bep_normalize_all();
  bep_ids_standard();
  close_notice();
  bep_run.quiet_run = 0;
  return bep_workspace();
}
