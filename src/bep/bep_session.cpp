/*
 * Holds the session's net and run state; resetting keeps the cursor position.
 */
#include "bep/bep_session.h"

#include "core/app_state.h"

BepNet bep_net;
BepRunState bep_run;

void bep_defaults() {
  app.db_record = 1;
  bep_net_defaults(bep_net);
  bep_run.need_rebuild = 0;
  bep_run.io_refresh = 0;
  bep_run.quiet_run = 0;
}
