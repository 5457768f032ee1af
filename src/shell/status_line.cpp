#include "shell/status_line.h"

#include <cstdio>

#include "core/app_state.h"
#include "tui/screen.h"

void status_line() {
  // Names keep their case in storage: on this system the case is part of
  // the file's name. Only what is shown is upper case.
  char net[13], dbf[13], line[96];
  shown_name(net, app.net_name);
  shown_name(dbf, app.dbf_name);
  const char* format = app.paradigm == 0   ? "  F1-Help  ALT_X-Quick Exit            BEP Net-%-12s  Dbf-%-12s   "
                       : app.paradigm == 1 ? "  F1-Help  ALT_X-Quick Exit        Kohonen Net-%-12s  Dbf-%-12s   "
                                           : "  F1-Help  ALT_X-Quick Exit             No Net-%-12s  Dbf-%-12s   ";
  std::snprintf(line, sizeof line, format, net, dbf);
  put_str(0, 24, line, Attr_Normal);
}

void sync_save_names() {
  status_line();
  if (app.paradigm == 0) {
    set_name(app.bep_dir, app.net_dir);
    set_name(app.bep_name, app.net_name);
    set_name(app.koh_dir, "");
    set_name(app.koh_name, "*.*");
  } else if (app.paradigm == 1) {
    set_name(app.bep_dir, "");
    set_name(app.bep_name, "*.*");
    set_name(app.koh_dir, app.net_dir);
    set_name(app.koh_name, app.net_name);
  }
}
