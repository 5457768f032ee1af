// File > Load Net and File > Load DBF.
#include "shell/load_commands.h"

#include <string>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/training_db.h"
#include "netfiles/file_picker.h"
#include "netfiles/net_load.h"
#include "shell/status_line.h"
#include "tui/notices.h"
#include "tui/utilities.h"

uint16_t load_net_command() {
  // The picker works on copies, so a cancelled or failed load leaves the current directory and
  // name as they were.
  std::string dir = app.net_dir;
  std::string name = app.net_name;
  if (!file_picker(dir, name, "", 20, 2, 20, 6)) return 0;
  if (load_net((dir + name).c_str(), 1)) {
    app.net_dir = dir;
    app.net_name = name;
    // Redraws the status line and makes the loaded net's name the proposal for saving.
    sync_save_names();
  } else {
    message_box("Not a BEP file...", 1);
  }
  return 0;
}

uint16_t load_dbf_command() {
  std::string dir = app.dbf_dir;
  std::string name = app.dbf_name;
  if (!file_picker(dir, name, ".DBF", 20, 4, 20, 8)) return 0;
  bep_run.io_refresh = 1;
  // A name given without an extension gets one: IRIS becomes IRIS.DBF.
  if (!has_extension(name.c_str())) name += ".DBF";
  if (do_load_in((dir + name).c_str())) {
    app.dbf_dir = dir;
    app.dbf_name = name;
    status_line();
  } else {
    // Unlike a failed net load, this gives up the old name for the wildcard; the directory stays.
    app.dbf_name = "*.DBF";
    status_line();
    message_box("Not a Database file...", 1);
  }
  return 0;
}
