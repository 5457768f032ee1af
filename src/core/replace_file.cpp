#include "core/replace_file.h"

#include <climits>
#include <cstdio>
#include <filesystem>

namespace {
// A name in the same directory as path, so that the rename stays within one
// file system; "x" makes the open fail rather than reuse an existing file.
std::FILE* open_new_beside(const std::string& path, std::string& tmp) {
  for (int n = 0; n < 100; ++n) {
    tmp = name_beside(path, ".new" + std::to_string(n));
    if (std::FILE* f = std::fopen(tmp.c_str(), "wbx")) return f;
  }
  return nullptr;
}
// The file that replaces another takes over its permissions.
void keep_permissions(const std::string& path, const std::string& tmp) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status old = fs::status(path, ec);
  if (!ec && fs::is_regular_file(old)) fs::permissions(tmp, old.permissions(), ec);
}
}  // namespace

std::string name_beside(const std::string& path, const std::string& suffix) {
  const std::size_t slash = path.rfind('/');
  const std::size_t base_len = slash == std::string::npos ? path.size() : path.size() - slash - 1;
  const std::string dir = path.substr(0, path.size() - base_len);
  if (1 + base_len + suffix.size() <= NAME_MAX) return dir + "." + path.substr(dir.size()) + suffix;
  return dir + ".brevilon" + suffix;
}

int replace_file(const std::string& path, const std::string& bytes) {
  std::string tmp;
  std::FILE* f = open_new_beside(path, tmp);
  if (f == nullptr) return 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  keep_permissions(path, tmp);
  if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return 1;
  std::remove(tmp.c_str());
  return 0;
}
