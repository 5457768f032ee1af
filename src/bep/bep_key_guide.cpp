/*
 * Holds the workspace's key names and their short descriptions and hands them out as one titled
 * guide. The table is text and carries no link to the key handling, so a key whose action changes
 * needs its line here edited too.
 */
#include "bep/bep_key_guide.h"

namespace {
// Each text fits the guide's column: names of up to 10 characters, words of
// up to 27.
const KeyHelp kWorkspaceKeys[] = {
    {"typing", "replaces the cell's text"},
    {"Backspace", "drops the last character"},
    {"Enter", "select the PE, or move down"},
    {"Up Down", "the row above, below"},
    {"Left Right", "the column left, right"},
    {"PgUp PgDn", "the first, the last row"},
    {"Home End", "the first, the last column"},
    {"F2", "respond: the outputs"},
    {"F3", "mask the cell, its partners"},
    {"F4", "show: unmask the cell"},
    {"F5", "clear down: mask to row 22"},
    {"F6", "see: fields, layer outputs"},
    {"F7", "trace: one layer step"},
    {"F8", "cycle the current pattern"},
    {"F9", "batch: learn the table"},
    {"F10", "layer menu; F10 leaves it"},
    {"Ctrl-Left", "previous record, respond"},
    {"Ctrl-Right", "next record, respond"},
    {"Alt-R", "randomize the whole net"},
    {"Alt-N", "normalize the whole net"},
    {"Alt-L", "error history of the runs"},
    {"Alt-A", "test the table, no learning"},
    {"Alt-U", "undo the last run, command"},
    {"Alt-G", "run figures on or off"},
    {"Alt-K", "this guide to the keys"},
    {"F1", "help, from anywhere"},
    {"Esc", "drop the typing; leave"},
    {"Alt-X", "quit at once, from anywhere"},
};
}  // namespace

const KeyGuide& bep_workspace_guide() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The count comes from the array's size: a line added to the table needs no other edit.
  static const KeyGuide guide{"BEP workspace", kWorkspaceKeys,
                              static_cast<int>(sizeof kWorkspaceKeys / sizeof kWorkspaceKeys[0])};
  return guide;
}
