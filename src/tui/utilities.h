// Small string, path and directory helpers.
#pragma once

#include <array>

void upper_text(char* text);
const char* skip_blanks(const char* text);
// The one rule for a name given without an extension: the text holds no
// dot, and then takes the default extension, such as ".DBF". The table
// loader applies it to the whole path it is given, so that a dot in a
// directory's name counts too.
bool has_extension(const char* text);
// 1 when path names an existing file; a directory is no file.
int file_exists(const char* path);
// The current directory, ending with "/", into an 80-byte dest.
void get_cur_dir(char* dest);

// The names a directory listing hands to the file picker: as long as the
// File field that shows them, the last entry kept for the empty end mark.
constexpr int kListNameLen = 37;
constexpr int kListEntries = 100;
using FileTable = std::array<std::array<char, kListNameLen + 1>, kListEntries>;

// Fills table with the names of the regular files matching pattern (a
// directory, then a name with "*" or "?"), sorted, ended by an empty entry.
void list_files(const char* pattern, FileTable& table);
