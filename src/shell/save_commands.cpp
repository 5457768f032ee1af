// File > Save Net > BEP and Kohonen.
#include "shell/save_commands.h"

#include "core/app_state.h"
#include "netfiles/net_writers.h"
#include "netfiles/save_dialog.h"
#include "shell/status_line.h"

// Only the answer 1 counts as saved. The saved file then becomes the current net, and
// sync_save_names clears the proposal for the other kind.
uint16_t save_bep_command() {
  if (save_dialog(app.bep_dir, app.bep_name, 20, 3, "[ BEP ]", write_bep_file) == 1) {
    app.paradigm = 0;
    app.net_dir = app.bep_dir;
    app.net_name = app.bep_name;
    sync_save_names();
  }
  return 0;
}

uint16_t save_koh_command() {
  if (save_dialog(app.koh_dir, app.koh_name, 20, 3, "[ Kohonen ]", write_koh_file) == 1) {
    // Set before sync_save_names, which branches on it.
    app.paradigm = 1;
    app.net_dir = app.koh_dir;
    app.net_name = app.koh_name;
    sync_save_names();
  }
  return 0;
}
