// File > Load Net and File > Load DBF.
#include "shell/load_commands.h"

#include <cstdio>
#include <cstring>

#include "bep/bep_net.h"
#include "core/app_state.h"
#include "dbase/training_db.h"
#include "netfiles/file_picker.h"
#include "netfiles/net_load.h"
#include "shell/status_line.h"
#include "tui/notices.h"
#include "tui/utilities.h"


uint16_t load_net_command() {
  char dir[kNameSize], name[kNameSize];
  set_name(dir, app.net_dir);
  set_name(name, app.net_name);
  if (!file_picker(dir, name, "", 20, 2, 20, 6)) return 0;
  char path[2 * kNameSize];
  std::snprintf(path, sizeof path, "%s%s", dir, name);
  if (load_net(path, 1)) {
    set_name(app.net_dir, dir);
    set_name(app.net_name, name);
    sync_save_names();
  } else {
    message_box("Not a BEP file...", 1);
  }
  return 0;
}

uint16_t load_dbf_command() {
  char dir[kNameSize], name[kNameSize];
  set_name(dir, app.dbf_dir);
  set_name(name, app.dbf_name);
  if (!file_picker(dir, name, ".DBF", 20, 4, 20, 8)) return 0;
  bep_run.io_refresh = 1;
  if (!has_extension(name)) std::strncat(name, ".DBF", sizeof name - std::strlen(name) - 1);
  char path[2 * kNameSize];
  std::snprintf(path, sizeof path, "%s%s", dir, name);
  if (do_load_in(path)) {
    set_name(app.dbf_dir, dir);
    set_name(app.dbf_name, name);
    status_line();
  } else {
    set_name(app.dbf_name, "*.DBF");
    status_line();
    message_box("Not a Database file...", 1);
  }
  return 0;
}
