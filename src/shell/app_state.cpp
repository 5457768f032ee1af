/*
 * Holds the application state and the menu words, resets them, and keeps the status row and the
 * save names in step with the current net. The names live in fixed arrays of kNameSize bytes, so
 * set_name cuts what does not fit while split_path refuses it. app.paradigm picks both the wording
 * of the status row and the save names that follow the net.
 */
#include "shell/app_state.h"

#include <cstdio>
#include <cstring>

#include "bep/bep_net.h"
#include "bep/random_unit.h"
#include "dbase/training_db.h"
#include "kohonen/koh_net.h"
#include "platform/platform.h"
#include "tui/screen.h"
#include "tui/utilities.h"

AppState app;
MenuWords menu_words;

// The array reference accepts only a field of exactly kNameSize bytes. At most kNameSize - 1
// characters are kept, and text must not overlap the field.
void set_name(char (&field)[kNameSize], const char* text) {
  std::snprintf(field, kNameSize, "%s", text);
}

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
  // -1 is neither 0 (BEP) nor 1 (Kohonen): the status row says "No Net" and sync_save_names leaves
  // the save names alone.
  app.paradigm = -1;
  seed_random(static_cast<uint32_t>(platform::clock_seconds() & 0xFFFF));
  char cwd[kNameSize];
  get_cur_dir(cwd);
  set_name(app.net_dir, cwd);
  set_name(app.net_name, "*.*");
  set_name(app.dbf_dir, cwd);
  set_name(app.dbf_name, "*.DBF");
  set_name(app.bep_dir, cwd);
  set_name(app.bep_name, "*.*");
  set_name(app.koh_dir, cwd);
  set_name(app.koh_name, "*.*");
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
  alloc_weight_blocks();
}

// Twelve characters and the terminator fill out exactly, as "TRAINING.DBF" does; a longer name is
// cut.
void shown_name(char (&out)[13], const char* name) {
  std::snprintf(out, sizeof out, "%.12s", name);
  upper_text(out);
}

void status_line() {
  // Names keep their case in storage: on this system the case is part of
  // the file's name. Only what is shown is upper case.
  char net[13], dbf[13], line[96];
  shown_name(net, app.net_name);
  shown_name(dbf, app.dbf_name);
  const char* format = app.paradigm == 0   ? "  F1-Help  ALT_X-Quick Exit            BEP Net-%-12s  Dbf-%-12s   "
                       : app.paradigm == 1 ? "  F1-Help  ALT_X-Quick Exit        Kohonen Net-%-12s  Dbf-%-12s   "
                                           : "  F1-Help  ALT_X-Quick Exit             No Net-%-12s  Dbf-%-12s   ";
  // Each format comes to 80 columns with both names padded to 12, so a shorter name leaves nothing
  // of the previous one on the row.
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

// The directory keeps its slash, so dir followed by name gives the path again: "nets/xor.net" has
// its slash at 4, dir_len is 5, and the parts are "nets/" and "xor.net". Without a slash dir is
// empty.
bool split_path(const char* path, char (&dir)[kNameSize], char (&name)[kNameSize]) {
  const char* slash = std::strrchr(path, '/');
  const std::size_t dir_len = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  // A part cut to fit would name another file: both keep what they hold.
  if (dir_len >= kNameSize || std::strlen(path + dir_len) >= kNameSize) return false;
  std::snprintf(dir, kNameSize, "%.*s", static_cast<int>(dir_len), path);
  set_name(name, path + dir_len);
  return true;
}
