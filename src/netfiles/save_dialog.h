// The save-as dialog of File > Save Net.
#pragma once

#include <string>

using NetWriter = int (*)(const char* dir, const char* name);

// Proposes dir and name in a Path and a File field at (col, row) and writes
// the file with writer once the user confirms. Returns 1 when the file was
// written, and only then copies the confirmed texts back into dir and name.
int save_dialog(std::string& dir, std::string& name, int col, int row, const char* title, NetWriter writer);
