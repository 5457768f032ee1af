#include "netfiles/file_picker.h"

#include <string>
#include <vector>

#include "tui/fields.h"
#include "tui/list_picker.h"
#include "tui/screen.h"
#include "tui/utilities.h"
#include "tui/windows.h"

namespace {
constexpr int kFieldWidth = 37;
constexpr int kListRows = 12;
const uint16_t kNoExitKeys[] = {0};

// Beeps and shows msg in a red window until a key is pressed (and taken).
void refuse(const char* msg) {
  beep();
  const char* const lines[] = {msg, nullptr};
  open_centred_win(pick_attr(0x0F, 15, 4), 1, "", lines);
  get_key(1);
  close_win(1);
}

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

struct PickerState {
  std::string dir;
  std::string name;
  std::string full;
  FileTable table;
  std::vector<const char*> items;
  int16_t top = 0;
  int16_t cur = 0;
};

// The list of the files matching st.full. Returns 1 with the choice in
// dir and name, 0 to go back to the fields.
int pick_from_list(PickerState& st, std::string& dir, std::string& name, int list_col, int list_row) {
  // Every name that matches is listed, up to the most the list holds; its
  // title then says how many there are.
  const std::size_t matched = list_files(st.full, st.table);
  if (st.table.empty()) {
    refuse("  No Such Files Exist.  ");
    return 0;
  }
  st.items.clear();
  for (const std::string& n : st.table) st.items.push_back(n.c_str());
  st.items.push_back(nullptr);
  const std::string title = select_title(st.table.size(), matched);
  std::string chosen;
  int16_t end = pick_list(list_col, list_row, kListRows, &st.top, &st.cur, Attr_Normal, Attr_Select,
                          Attr_Current, 1, 1, 1, title.c_str(), &chosen, st.items.data());
  close_win(1);
  if (end != key::Enter) return 0;
  // A directory typed into the File field ("nets/*.*") is where the
  // listed file lies, so it goes with the directory handed back.
  const std::size_t slash = st.name.rfind('/');
  dir = st.dir + (slash == std::string::npos ? std::string() : st.name.substr(0, slash + 1));
  name = chosen;
  return 1;
}

// Takes a plain name: 1 with the choice in dir and name when the file
// exists, as typed or with ext appended to a name without a dot.
int take_plain_name(PickerState& st, std::string& dir, std::string& name, const char* ext) {
  if (file_exists(st.full.c_str())) {
    dir = st.dir;
    name = st.name;
    return 1;
  }
  if (!has_extension(st.name.c_str())) {
    // Names keep their case here: NAME.dbf is the file a DOS user meant by
    // NAME, as the table loader takes it too.
    std::string lower_ext = ext;
    for (char& c : lower_ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const std::string& e : {std::string(ext), lower_ext}) {
      const std::string extended = st.name + e;
      st.full = st.dir + extended;
      if (file_exists(st.full.c_str())) {
        dir = st.dir;
        name = extended;
        return 1;
      }
    }
  }
  refuse("  File does not Exist.  ");
  return 0;
}

// Enter: the field texts as they stand name a file, or a list of them.
int try_fields(PickerState& st, int path_field, std::string& dir, std::string& name, const char* ext,
               int list_col, int list_row) {
  // The texts shown stay as typed; only the local copies are completed.
  st.dir = Fld_Table[path_field].text;
  st.name = Fld_Table[path_field + 1].text;
  if (!st.dir.empty() && st.dir.back() != '/') st.dir += '/';
  st.full = st.dir + st.name;
  if (has_wildcard(st.name)) return pick_from_list(st, dir, name, list_col, list_row);
  return take_plain_name(st, dir, name, ext);
}
}  // namespace

int file_picker(std::string& dir, std::string& name, const char* ext, int col, int row, int list_col,
                int list_row) {
  PickerState st;
  st.dir = dir;
  st.name = name;

  static const char* const lines[] = {" Path                                         ",
                                      " File                                         ", nullptr};
  int width, height;
  open_text_win(&col, &row, &width, &height, Attr_Dialog, 1, "", lines);
  const WinRecord& w = top_win();
  const int path_field = Fld_Avail;
  open_field(w.left + 7, w.top, kFieldWidth, Attr_Select, Attr_Dialog, 1, 1, kNoExitKeys);
  open_field(w.left + 7, w.top + 1, kFieldWidth, Attr_Select, Attr_Dialog, 1, 1, kNoExitKeys);
  let_field_grow(path_field);
  let_field_grow(path_field + 1);
  set_field_text(path_field, st.dir);
  set_field_text(path_field + 1, st.name);
  show_field(path_field, 0);
  show_field(path_field + 1, 0);

  int result = 0;
  int current = 1;  // the File field
  for (;;) {
    uint16_t k = edit_field(path_field + current);
    if (k == key::Enter || k == key::Up || k == key::Down) current = 1 - current;
    if (k == key::Left || k == key::Right) k = key::Esc;
    if (k == key::Esc) break;
    if (k != key::Enter) continue;
    if (try_fields(st, path_field, dir, name, ext, list_col, list_row)) {
      result = 1;
      break;
    }
  }
  close_field();
  close_field();
  close_win(1);
  return result;
}
