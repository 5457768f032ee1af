/*
 * Puts the application back to its starting state: no net chosen, file names as wildcards in the
 * current directory, the open table released, menu positions and net switches at zero, and the
 * palette installed. init_bv does the same and then allocates the weight blocks, ending the
 * program when that fails.
 */
#include "shell/app_reset.h"

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "core/random_unit.h"
#include "dbase/training_db.h"
#include "kohonen/koh_session.h"
#include "platform/platform.h"
#include "tui/screen.h"
#include "tui/utilities.h"

void install_app_palette() {
  Attr_Normal = pick_attr(make_attr(7, 0), 0, 7);
  Attr_Select = pick_attr(make_attr(0, 7), 15, 2);
  Attr_Current = pick_attr(make_attr(7, 0), 15, 0);
  Attr_HotKey = pick_attr(make_attr(15, 0), 4, 7);
  Attr_Dialog = pick_attr(make_attr(7, 0), 0, 7);
  Attr_Desktop = pick_attr(make_attr(7, 0), 15, 1);
}

void reset_app_state() {
  set_cursor(0, 25);
  // -1 stands for no net; 0 is BEP and 1 is Kohonen.
  app.paradigm = -1;
  // Only the low 16 bits reach the generator, so there are 65536 possible seeds.
  seed_random(static_cast<uint32_t>(platform::clock_seconds() & 0xFFFF));
  const std::string cwd = get_cur_dir();
  app.net_dir = cwd;
  app.net_name = "*.*";
  app.dbf_dir = cwd;
  app.dbf_name = "*.DBF";
  app.bep_dir = cwd;
  app.bep_name = "*.*";
  app.koh_dir = cwd;
  app.koh_name = "*.*";
  db_release();
  bep_run.msg_on = 1;
  menu_words = MenuWords{};
  bep_run.menu_layer = 0;
  bep_run.layer_pick = 0;
  bep_net.sig_range = 0;
  bep_net.auto_norm = 0;
  koh_net.auto_pe_norm = 0;
  install_app_palette();
}

void init_bv() {
  reset_app_state();
  if (!alloc_weight_blocks()) fatal_error("\nNULL malloc in BV_MAIN, init_bv()", true);
}
