#include "core/app_state.h"

#include <cstdio>
#include <cstring>

AppState app;
MenuWords menu_words;

void set_name(char (&field)[kNameSize], const char* text) {
  std::snprintf(field, kNameSize, "%s", text);
}

void shown_name(char (&out)[13], const char* name) {
  std::snprintf(out, sizeof out, "%.12s", name);
  for (char* c = out; *c != '\0'; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

bool split_path(const char* path, char (&dir)[kNameSize], char (&name)[kNameSize]) {
  const char* slash = std::strrchr(path, '/');
  const std::size_t dir_len = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  // A part cut to fit would name another file: both keep what they hold.
  if (dir_len >= kNameSize || std::strlen(path + dir_len) >= kNameSize) return false;
  std::snprintf(dir, kNameSize, "%.*s", static_cast<int>(dir_len), path);
  set_name(name, path + dir_len);
  return true;
}
