#include "shell/startup.h"

#include "core/app_state.h"
#include "dbase/training_db.h"
#include "netfiles/net_load.h"
#include "platform/platform.h"
#include "shell/app_reset.h"
#include "shell/main_menu.h"
#include "shell/session.h"
#include "tui/notices.h"
#include "tui/screen.h"

namespace {
void load_command_line(int argc, char** argv) {
  if (argc < 2) {
    Key_Delay = 500;
    static const uint16_t none[] = {0};
    stuff_keys(none);
    return;
  }
  if (!load_net(argv[1], 0)) {
    tone(1500, 5);
    return;
  }
  split_path(argv[1], app.net_dir, app.net_name);
  if (argc < 3) return;
  if (do_load_in(argv[2]))
    split_path(argv[2], app.dbf_dir, app.dbf_name);
  else
    tone(1500, 5);
}
}  // namespace

void run_program(int argc, char** argv) {
  platform::console_write("\nplease wait...");
  start_session(true);
  load_command_line(argc, argv);
  clear_screen(' ', Attr_Desktop);
  set_cursor(0, 25);
  main_loop();
}
