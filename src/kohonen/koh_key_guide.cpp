/*
 * Holds two constant tables of key names and descriptions and wraps each in a KeyGuide with a
 * title and a row count. The tables only describe the keys and bind none, so a change to what a
 * key does has to be repeated here by hand. Keys that work in both places are listed in both
 * tables.
 */
#include "kohonen/koh_key_guide.h"

namespace {
// Each text fits the guide's column: names of up to 10 characters, words of
// up to 27.
const KeyHelp kGridKeys[] = {
    {"Up Down", "the cursor up, down (wraps)"},
    {"Left Right", "the cursor left, right"},
    {"PgUp PgDn", "the first, the last row"},
    {"Home End", "the first, the last column"},
    {"Space", "imprint: inputs into the PE"},
    {"F2", "respond: find the winner"},
    {"F6", "see the inputs' fields"},
    {"F7", "trace: one learning step"},
    {"F8", "cycle the current pattern"},
    {"F9", "batch: learn the table"},
    {"F10", "edit the vector columns"},
    {"Ctrl-Left", "previous record, respond"},
    {"Ctrl-Right", "next record, respond"},
    {"Alt-R", "randomize inputs and PEs"},
    {"Alt-N", "normalize inputs and PEs"},
    {"Alt-W", "hits or labels on the grid"},
    {"Alt-M", "U-matrix on the grid"},
    {"Alt-L", "error history of the runs"},
    {"Alt-A", "test the table, no learning"},
    {"Alt-U", "undo the last run, command"},
    {"Alt-G", "run figures on or off"},
    {"Alt-K", "this guide to the keys"},
    {"F1", "help, from anywhere"},
    {"Esc", "leave the workspace"},
    {"Alt-X", "quit at once, from anywhere"},
};

// F3 to F5, the mask keys, appear only here, while Space, Alt-W and Alt-M appear only for the
// grid. F10 and Esc differ too: here F10 keeps the typing and stays, and Esc drops typing before
// it leaves.
const KeyHelp kColumnKeys[] = {
    {"typing", "replaces the line's text"},    {"Backspace", "drops the last character"},
    {"Up Down", "the line above, below"},      {"PgUp PgDn", "the first, the last line"},
    {"Left Right", "the column left, right"},  {"Enter F10", "keep the typing, stay"},
    {"F2", "respond: find the winner"},        {"F3", "mask the line"},
    {"F4", "show: unmask the line"},           {"F5", "mask this line and below"},
    {"F6", "see the inputs' fields"},          {"F7", "trace: one learning step"},
    {"F8", "cycle the current pattern"},       {"F9", "batch: learn the table"},
    {"Ctrl-Left", "previous record, respond"}, {"Ctrl-Right", "next record, respond"},
    {"Alt-R", "randomize inputs and PEs"},     {"Alt-N", "normalize inputs and PEs"},
    {"Alt-L", "error history of the runs"},    {"Alt-A", "test the table, no learning"},
    {"Alt-U", "undo the last run, command"},   {"Alt-G", "run figures on or off"},
    {"Alt-K", "this guide to the keys"},       {"F1", "help, from anywhere"},
    {"Esc", "drop the typing; leave"},         {"Alt-X", "quit at once, from anywhere"},
};
}  // namespace

// The guide is built on the first call and lives until the program ends, so callers may hold the
// reference.
const KeyGuide& koh_grid_guide() {
  static const KeyGuide guide{"Kohonen grid", kGridKeys,
                              static_cast<int>(sizeof kGridKeys / sizeof kGridKeys[0])};
  return guide;
}

const KeyGuide& koh_column_guide() {
  // The array and the sizeof count must name the same table: this one has 26 rows and the grid's
  // 25, so mixing them would drop a row or read past the end.
  static const KeyGuide guide{"Kohonen columns", kColumnKeys,
                              static_cast<int>(sizeof kColumnKeys / sizeof kColumnKeys[0])};
  return guide;
}
