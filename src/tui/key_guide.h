// The key guide of a screen: what each of its keys does, as a table the
// screen keeps beside its own key table, and the window that lists it.
#pragma once

struct KeyHelp {
  const char* keys;  // the key names, blank-separated ("Up Down", "Ctrl-Left")
  const char* what;  // what they do, in a few words
};

struct KeyGuide {
  const char* screen;  // the screen's name, as the guide's title
  const KeyHelp* keys;
  int count;
};

// The name a key has in the guides and in docs/GUIDE.md ("F2", "Alt-R",
// "Ctrl-Left", "Enter", "Space"), or "" for a key without one.
const char* key_name(unsigned key);
// Whether the keys of entry list the key named name.
bool key_help_names(const KeyHelp& entry, const char* name);

// A window over the whole screen but the top row, listing the guide's keys
// in two columns until a key is pressed (and taken).
void show_key_guide(const KeyGuide& guide);
