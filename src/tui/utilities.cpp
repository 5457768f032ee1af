#include "tui/utilities.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tui/screen.h"

void upper_text(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

const char* skip_blanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

int file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? 1 : 0;
}

void get_cur_dir(char* dest) {
  // A directory longer than the field cannot be stored; it reads as empty.
  platform::current_dir(Work_Text, kWorkTextSize - 1);
  size_t len = std::strlen(Work_Text);
  if (len > 0 && Work_Text[len - 1] != '/') {
    Work_Text[len] = '/';
    Work_Text[len + 1] = '\0';
  }
  std::memcpy(dest, Work_Text, std::strlen(Work_Text) + 1);
}
