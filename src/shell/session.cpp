/*
 * Brings the process to the state of a fresh start, for a first session or a later one. The old
 * table is released and the state objects are replaced before hooks and toolkit are set up;
 * init_bv then resets the switches and allocates the weights, and only after it do both nets get
 * their defaults.
 */
#include "shell/session.h"

#include "bep/bep_net_history.h"
#include "bep/bep_record_loader.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "core/save_leftovers.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_views.h"
#include "platform/platform.h"
#include "shell/app_reset.h"
#include "shell/help.h"
#include "shell/lifecycle.h"
#include "tui/screen.h"

void start_session(bool banner) {
  db_release();
  app = AppState{};
  platform::clear_exit_notes();
  // Has to follow the replacement of app, which would wipe it out.
  app.banner_pending = banner ? 1 : 0;
  bep_net = BepNet{};
  bep_run = BepRunState{};
  koh_clear_net(koh_net);
  Before_Key_Hook = before_key_hook;
  Quit_Hook = quit_program;
  Help_Hook = help_window;
  Load_Record_Hook = bep_load_record;
  // The screen is taken over: a note about a file waits for its end.
  File_Note_Hook = [](const std::string& note) { platform::add_exit_note("brevilon: " + note); };
  init_toolkit();
  init_bv();
  bep_defaults();
  koh_defaults();
  // The histories are emptied after the defaults are in place, so no undo can reach back into an
  // earlier session.
  bep_forget_past();
  koh_forget_past();
  koh_views_reset();
}
