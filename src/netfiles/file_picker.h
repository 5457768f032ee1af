// The dialog that names a file to open, typed or picked from a listing.
#pragma once

#include <string>

// Proposes dir and name in a Path and a File field, the dialog at
// (col, row) and its list at (list_col, list_row). A name with "*" or "?"
// lists the matching files; a plain name must exist, or exist with ext
// appended when it has no dot. Returns 1 with dir (ending in "/" unless
// empty) and name overwritten by the choice, or 0 when cancelled.
int file_picker(std::string& dir, std::string& name, const char* ext, int col, int row, int list_col,
                int list_row);
