// Small string, path and directory helpers.
#pragma once

void upper_text(char* text);
const char* skip_blanks(const char* text);
int file_exists(const char* path);
// The current directory, ending with "/", into an 80-byte dest.
void get_cur_dir(char* dest);
