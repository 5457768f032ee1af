/*
 * Holds the program's two global state objects and the helpers that shorten and split file names.
 */
#include "core/app_state.h"

AppState app;
MenuWords menu_words;

std::string shown_name(const std::string& name) {
  // The 13 characters of "training1.dbf" become "TRAINING1.D~".
  std::string shown = name.size() > static_cast<std::size_t>(kShownNameLen)
                          ? name.substr(0, kShownNameLen - 1) + "~"
                          : name;
  for (char& c : shown)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return shown;
}

void split_path(const std::string& path, std::string& dir, std::string& name) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dir_len = slash == std::string::npos ? 0 : slash + 1;
  // dir must not be the same string as path, which is read again for name.
  dir = path.substr(0, dir_len);
  name = path.substr(dir_len);
}
