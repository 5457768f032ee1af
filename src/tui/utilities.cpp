#include "tui/utilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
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

std::string why_unreadable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? "not found" : std::string("cannot be read: ") + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a directory, not a file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (access(path.c_str(), R_OK) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  return "";
}

std::string get_cur_dir() {
  std::string dir = platform::current_dir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::size_t list_files(const std::string& pattern, FileTable& table, std::size_t limit) {
  table.clear();
  const size_t slash = pattern.rfind('/');
  std::string dir = slash != std::string::npos ? pattern.substr(0, slash + 1) : ".";
  const std::string name_pattern = slash != std::string::npos ? pattern.substr(slash + 1) : pattern;

  std::vector<std::string> names;
  std::error_code ec;
  // A directory that does not exist or cannot be read lists nothing.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (wild_match(name_pattern.c_str(), name.c_str())) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  const std::size_t matched = names.size();
  // The table keeps the first names in sorted order; the list's title says
  // how many more there are.
  names.resize(std::min(names.size(), limit));
  table = std::move(names);
  return matched;
}

std::string select_title(std::size_t shown, std::size_t matched) {
  if (shown >= matched) return "[ Select ]";
  return "[ Select " + std::to_string(shown) + " of " + std::to_string(matched) + " ]";
}

bool directory_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool has_extension(const char* text) { return std::strchr(text, '.') != nullptr; }
