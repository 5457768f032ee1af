#include "shell/status_line.h"

#include <cstdio>

#include "core/app_state.h"
#include "tui/screen.h"

void status_line() {
  // Names keep their case in storage: on this system the case is part of
  // the file's name. Only what is shown is upper case.
  char line[96];
  const std::string net = shown_name(app.net_name), dbf = shown_name(app.dbf_name);
  const char* format = app.paradigm == 0
                           ? "  F1-Help  ALT_X-Quick Exit            BEP Net-%-12s  Dbf-%-12s   "
                       : app.paradigm == 1
                           ? "  F1-Help  ALT_X-Quick Exit        Kohonen Net-%-12s  Dbf-%-12s   "
                           : "  F1-Help  ALT_X-Quick Exit             No Net-%-12s  Dbf-%-12s   ";
  std::snprintf(line, sizeof line, format, net.c_str(), dbf.c_str());
  put_str(0, 24, line, Attr_Normal);
}

void sync_save_names() {
  status_line();
  if (app.paradigm == 0) {
    app.bep_dir = app.net_dir;
    app.bep_name = app.net_name;
    app.koh_dir = "";
    app.koh_name = "*.*";
  } else if (app.paradigm == 1) {
    app.bep_dir = "";
    app.bep_name = "*.*";
    app.koh_dir = app.net_dir;
    app.koh_name = app.net_name;
  }
}
