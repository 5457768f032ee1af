#include "tui/utilities.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "tui/screen.h"
#include "tui/wildcard.h"

void upper_text(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

const char* skip_blanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

int file_exists(const char* path) {
  // A directory would pass a bare existence test and then be handed on to
  // be read as a net or a table.
  struct stat st;
  return stat(path, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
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

void list_files(const char* pattern, FileTable& table) {
  table[0][0] = '\0';
  const char* slash = std::strrchr(pattern, '/');
  std::string dir = slash ? std::string(pattern, static_cast<size_t>(slash - pattern) + 1) : ".";
  const char* name_pattern = slash ? slash + 1 : pattern;

  std::vector<std::string> names;
  std::error_code ec;
  // A directory that does not exist or cannot be read lists nothing.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // A longer name could be shown and used only cut, which would name
    // another file: it is left out.
    if (name.size() > static_cast<size_t>(kListNameLen)) continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (wild_match(name_pattern, name.c_str())) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  // The table keeps the first names in sorted order; the rest are dropped.
  size_t kept = std::min(names.size(), table.size() - 1);
  for (size_t i = 0; i < kept; ++i) std::snprintf(table[i].data(), table[i].size(), "%s", names[i].c_str());
  table[kept][0] = '\0';
}

bool has_extension(const char* text) { return std::strchr(text, '.') != nullptr; }
