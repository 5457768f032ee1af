/*
 * Gives key codes their names, looks for a name in a guide entry and lays a guide out in two
 * columns for the text viewer. Entries are split at blanks, so a name must not contain one; the
 * blank key itself is "Space".
 */
#include "tui/key_guide.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"
#include "tui/screen.h"
#include "tui/text_view.h"

namespace {
struct KeyName {
  uint16_t code;
  const char* name;
};

constexpr KeyName kNames[] = {
    {key::Backspace, "Backspace"},
    {key::Tab, "Tab"},
    {key::Enter, "Enter"},
    {key::Esc, "Esc"},
    {' ', "Space"},
    {key::F1, "F1"},
    {key::F2, "F2"},
    {key::F3, "F3"},
    {key::F4, "F4"},
    {key::F5, "F5"},
    {key::F6, "F6"},
    {key::F7, "F7"},
    {key::F8, "F8"},
    {key::F9, "F9"},
    {key::F10, "F10"},
    {key::Home, "Home"},
    {key::Up, "Up"},
    {key::PgUp, "PgUp"},
    {key::Left, "Left"},
    {key::Right, "Right"},
    {key::End, "End"},
    {key::Down, "Down"},
    {key::PgDn, "PgDn"},
    {key::Insert, "Insert"},
    {key::Delete, "Delete"},
    {key::CtrlLeft, "Ctrl-Left"},
    {key::CtrlRight, "Ctrl-Right"},
    {key::AltA, "Alt-A"},
    {key::AltG, "Alt-G"},
    {key::AltK, "Alt-K"},
    {key::AltL, "Alt-L"},
    {key::AltM, "Alt-M"},
    {key::AltN, "Alt-N"},
    {key::AltR, "Alt-R"},
    {key::AltU, "Alt-U"},
    {key::AltW, "Alt-W"},
    {key::AltX, "Alt-X"},
};

// Each column holds a key name of up to 10 characters and its words, up
// to 27 characters.
constexpr int kColumnWidth = 39;
// A cell is a blank, the name, a blank and the words: 1 + 10 + 1 + 27 = 39. Change the three
// widths together.
constexpr int kNameWidth = 10;
constexpr int kWhatWidth = 27;
}  // namespace

const char* key_name(unsigned code) {
  for (const KeyName& k : kNames)
    if (k.code == code) return k.name;
  return "";
}

bool key_help_names(const KeyHelp& entry, const char* name) {
  const std::string_view keys(entry.keys), wanted(name);
  for (std::size_t at = 0; at < keys.size();) {
    std::size_t end = keys.find(' ', at);
    if (end == std::string_view::npos) end = keys.size();
    // Whole names are compared: "Left" is not found in "Ctrl-Left".
    if (keys.substr(at, end - at) == wanted) return true;
    at = end + 1;
  }
  return false;
}

void show_key_guide(const KeyGuide& g) {
  // Two columns of at most 22 rows each, filled down the first one first.
  constexpr int kRows = 22;
  std::vector<std::string> lines(kRows);
  // Entries past the 44th are not shown.
  for (int i = 0; i < g.count && i < 2 * kRows; ++i) {
    char cell[64];
    // The format both pads and cuts, so a long text cannot push the second column to the right.
    std::snprintf(cell, sizeof cell, " %-*.*s %-*.*s", kNameWidth, kNameWidth, g.keys[i].keys, kWhatWidth,
                  kWhatWidth, g.keys[i].what);
    // Entry 22 returns to row 0 and is appended behind entry 0, whose row was filled 22 turns
    // earlier.
    std::string& line = lines[static_cast<std::size_t>(i % kRows)];
    if (i >= kRows) line.resize(static_cast<std::size_t>(kColumnWidth), ' ');
    line += cell;
  }
  const std::string title = std::string("[ Keys: ") + g.screen + " ]";
  show_text_view(0, 1, 79, 24, Attr_Dialog, title.c_str(), lines);
}
