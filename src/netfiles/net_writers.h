// The two net-file writers handed to the save dialog.
#pragma once

// Write dir + name; 1 when the whole file was written, else 0 with any file
// of that name left as it was, and why noted for standard error at the end.
int write_bep_file(const char* dir, const char* name);
int write_koh_file(const char* dir, const char* name);
