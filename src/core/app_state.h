// The application state: current paradigm, file names, the open table.
#pragma once

#include <cstdint>

struct DbfTable;

constexpr int kNameSize = 80;

// The largest record number: the nine digits the title lines show.
constexpr int32_t kMaxDbRecord = 999'999'999;

struct AppState {
  int16_t paradigm = -1;  // -1 none, 0 BEP, 1 Kohonen
  char net_dir[kNameSize] = {};
  char net_name[kNameSize] = {};
  char dbf_dir[kNameSize] = {};
  char dbf_name[kNameSize] = {};
  char bep_dir[kNameSize] = {};
  char bep_name[kNameSize] = {};
  char koh_dir[kNameSize] = {};
  char koh_name[kNameSize] = {};
  int16_t db_open = 0;
  DbfTable* db_table = nullptr;
  int32_t db_record = 0;  // 1-based; reaches every record up to kMaxDbRecord
  int16_t banner_pending = 0;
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

// Copies text into an 80-byte name field, cut to fit.
void set_name(char (&field)[kNameSize], const char* text);

// A file name as the status and title lines show it: at most 12 characters
// and upper case, so that a line keeps its 80 columns; the stored name keeps
// its length and case.
void shown_name(char (&out)[13], const char* name);
// Splits path at its last "/": dir gets everything up to and including it.
// False, with dir and name unchanged, when either part would not fit.
bool split_path(const char* path, char (&dir)[kNameSize], char (&name)[kNameSize]);
