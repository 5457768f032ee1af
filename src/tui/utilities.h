// Small string, path and directory helpers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

void upper_text(char* text);
const char* skip_blanks(const char* text);
// The one rule for a name given without an extension: the text holds no
// dot, and then takes the default extension, such as ".DBF". The table
// loader applies it to the whole path it is given, so that a dot in a
// directory's name counts too.
bool has_extension(const char* text);
// 1 when path names an existing file; a directory is no file.
int file_exists(const char* path);
// Why path cannot be read as a file, in a few words ("not found", "a
// directory", "cannot be read: Permission denied" ...); "" when it is a
// regular file that may be read.
std::string why_unreadable(const std::string& path);
// The current directory, whole and ending with "/"; "" when the system
// cannot tell it (a directory of "" names the current one all the same).
std::string get_cur_dir();

// The most names the file picker's list holds: as many as its 16-bit
// positions reach, so that a directory of any common size lists whole.
constexpr std::size_t kListLimit = 32000;
using FileTable = std::vector<std::string>;

// Fills table with the names of the regular files matching pattern (a
// directory, then a name with "*" or "?"), sorted, at most limit of them,
// the first in sorted order. Returns how many match.
std::size_t list_files(const std::string& pattern, FileTable& table, std::size_t limit = kListLimit);
// The title of the list of names: "[ Select ]", or "[ Select 99 of 130 ]"
// when it holds fewer names than match.
std::string select_title(std::size_t shown, std::size_t matched);
// Whether path names an existing directory.
bool directory_exists(const std::string& path);
