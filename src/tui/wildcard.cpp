#include "tui/wildcard.h"

#include <cstring>
#include <string>

#include "tui/utilities.h"

namespace {
char fold(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool match_from(const char* p, const char* s) {
  // The usual backtracking over the last "*": linear enough for file names.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s != '\0') {
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p != '\0' && (*p == '?' || fold(*p) == fold(*s))) {
      ++p;
      ++s;
    } else if (star != nullptr) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}
}  // namespace

bool wild_match(const char* pattern, const char* name) {
  if (match_from(pattern, name)) return true;
  // As on DOS, a name without a dot has an empty extension, which ".*" matches.
  size_t len = std::strlen(pattern);
  if (len >= 2 && std::strcmp(pattern + len - 2, ".*") == 0 && !has_extension(name)) {
    const std::string stem(pattern, len - 2);
    return match_from(stem.c_str(), name);
  }
  return false;
}
