#include "netfiles/save_dialog.h"

#include <cstring>
#include <string>

#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/utilities.h"
#include "tui/windows.h"

namespace {

// Leaves the box open: the caller waits for a key and then closes it.
void open_red_box(const char* line) {
  const char* lines[] = {line, nullptr};
  open_centred_win(pick_attr(0x0F, 15, 4), 1, "", lines);
}

// Passes the writer's result on unchanged; anything but 1 counts as a failure and holds the error
// box until a key is read.
int write_with_notice(const char* notice, NetWriter writer, const char* dir, const char* name) {
  const char* lines[] = {notice, nullptr};
  open_centred_win(pick_attr(0x0F, 15, 2), 1, "", lines);
  int result = writer(dir, name);
  close_win(1);
  if (result != 1) {
    // A failed save must not look like one that worked.
    open_red_box("  Cannot Write File.  ");
    get_key(1);
    close_win(1);
  }
  return result;
}
}  // namespace

int save_dialog(std::string& dir, std::string& name, int col, int row, const char* title, NetWriter writer) {
  std::string local_dir = dir;
  std::string local_name = name;

  static const char* const lines[] = {" Path                                         ",
                                      " File                                         ", nullptr};
  int width, height;
  open_text_win(&col, &row, &width, &height, Attr_Dialog, 1, title, lines);
  const WinRecord& w = top_win();
  const int path = Fld_Avail;
  const int file = path + 1;
  static const uint16_t no_exit[] = {0};
  open_field(w.left + 7, w.top, width - 9, Attr_Select, Attr_Dialog, 1, 1, no_exit);
  open_field(w.left + 7, w.top + 1, width - 9, Attr_Select, Attr_Dialog, 1, 1, no_exit);
  // Both texts are kept whole: a directory or a name cut to fit the
  // field would save somewhere the user did not say.
  let_field_grow(path);
  let_field_grow(file);
  set_field_text(path, local_dir);
  set_field_text(file, local_name);
  show_field(path, 0);
  show_field(file, 0);

  int current = path;
  int result = 0;
  for (;;) {
    uint16_t k = edit_field(current);
    if (k == key::Enter || k == key::Up || k == key::Down) current = current == path ? file : path;
    if (k == key::Left || k == key::Right) k = key::Esc;
    if (k == key::Esc) break;
    if (k != key::Enter) continue;
    local_dir = Fld_Table[path].text;
    local_name = Fld_Table[file].text;
    // A Path that names a directory is that directory, as in the file
    // picker: glued to the name it would save a file beside it instead.
    if (!local_dir.empty() && local_dir.back() != '/' && directory_exists(local_dir)) local_dir += '/';
    std::string full = local_dir + local_name;
    if (*skip_blanks(local_name.c_str()) == '\0' || full.find_first_of("*?") != std::string::npos) {
      open_red_box("  Invalid Filename.  ");
      wait_key_available();
      close_win(1);
      continue;
    }
    if (file_exists(full.c_str())) {
      open_red_box("  File Exists.  Overwrite? (y/n)  ");
      uint16_t answer = get_key(1);
      close_win(1);
      if (answer != 'y' && answer != 'Y') continue;
      result = write_with_notice("  Overwriting File...  ", writer, local_dir.c_str(), local_name.c_str());
    } else {
      result = write_with_notice("  Saving File...  ", writer, local_dir.c_str(), local_name.c_str());
    }
    break;
  }
  close_field();
  close_field();
  close_win(1);
  if (result == 1) {
    dir = local_dir;
    name = local_name;
  }
  return result;
}
