#include "shell/startup.h"

#include <string>

#include "core/app_state.h"
#include "dbase/training_db.h"
#include "netfiles/net_load.h"
#include "platform/platform.h"
#include "shell/app_reset.h"
#include "shell/load_failure.h"
#include "shell/main_menu.h"
#include "shell/session.h"
#include "tui/notices.h"
#include "tui/screen.h"

namespace {
// A file named on the command line that does not load only clicks while the
// program runs; why is said on standard error once the screen is given back.
void note_not_loaded(const std::string& path, const std::string& why) {
  platform::add_exit_note("brevilon: " + path + ": " + why);
}

void load_command_line(int argc, char** argv) {
  if (argc < 2) {
    Key_Delay = 500;
    static const uint16_t none[] = {0};
    stuff_keys(none);
    return;
  }
  if (!load_net(argv[1], 0)) {
    tone(1500, 5);
    note_not_loaded(argv[1], why_net_not_loaded(argv[1]));
    // The table is opened only after its net, so it was not opened at all.
    if (argc >= 3)
      note_not_loaded(argv[2], std::string("not opened, since the net ") + argv[1] + " did not load");
    return;
  }
  split_path(argv[1], app.net_dir, app.net_name);
  if (argc < 3) return;
  if (do_load_in(argv[2])) {
    split_path(argv[2], app.dbf_dir, app.dbf_name);
  } else {
    tone(1500, 5);
    const std::string tried = table_path_for(argv[2]);
    note_not_loaded(tried, why_table_not_loaded(tried));
  }
}
}  // namespace

void run_program(int argc, char** argv, bool figures) {
  platform::console_write("\nplease wait...");
  start_session(true);
  app.figures = figures ? 1 : 0;
  load_command_line(argc, argv);
  clear_screen(' ', Attr_Desktop);
  set_cursor(0, 25);
  main_loop();
}
