// The application state: current paradigm, file names, the open table.
#pragma once

#include <cstdint>
#include <string>

struct DbfTable;

// The largest record number: the nine digits the title lines show.
constexpr int32_t kMaxDbRecord = 999'999'999;

// Directories and names are held whole: a path may be as long as the
// system allows, and a name cut to fit would be another file.
struct AppState {
  int16_t paradigm = -1;  // -1 none, 0 BEP, 1 Kohonen
  std::string net_dir;
  std::string net_name;
  std::string dbf_dir;
  std::string dbf_name;
  std::string bep_dir;
  std::string bep_name;
  std::string koh_dir;
  std::string koh_name;
  int16_t db_open = 0;
  DbfTable* db_table = nullptr;
  int32_t db_record = 0;  // 1-based; reaches every record up to kMaxDbRecord
  int16_t banner_pending = 0;
  // --figures, or its key: the pass and its error beside the run counters,
  // and the Kohonen header's word on the winner.
  int16_t figures = 0;
};

extern AppState app;

// The remembered items of the menus.
struct MenuWords {
  int16_t bar_item = 0;
  int16_t file_item = 0;
  int16_t bep_item = 0;
  int16_t koh_item = 0;
  int16_t bam_item = 0;
  int16_t save_item = 0;
  int16_t in_pick = 0;
  int16_t out_pick = 0;
};

extern MenuWords menu_words;

// The width of a name's slot on the status and title lines.
constexpr int kShownNameLen = 12;

// A file name as the status and title lines show it: upper case and at
// most 12 characters, so that a line keeps its 80 columns; a longer name
// shows its first 11 characters and a final "~", so that a cut name is
// never taken for a whole one. The stored name keeps its length and case.
std::string shown_name(const std::string& name);
// Splits path at its last "/": dir gets everything up to and including it
// ("" when there is none), name the rest.
void split_path(const std::string& path, std::string& dir, std::string& name);
