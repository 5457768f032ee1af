#include "core/save_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "core/replace_file.h"

namespace {

void note_on_stderr(const std::string& note) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, note.c_str());
}

std::string base_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == s.npos; }

// The pid in a new file's name, stem + "<pid>-<n>", or 0 for any other name.
pid_t pid_in_name(std::string_view name, std::string_view stem) {
  if (name.substr(0, stem.size()) != stem) return 0;
  name.remove_prefix(stem.size());
  const std::size_t dash = name.find('-');
  if (dash == name.npos || !all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1))) return 0;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
  return ec == std::errc() && end == name.data() + dash ? pid : 0;
}

bool running(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// No program holds the file under its lock: the save that made it is over.
bool unlocked(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

}  // namespace

void (*File_Note_Hook)(const std::string& note) = note_on_stderr;

std::string old_copy_name(const std::string& target, ino_t inode) {
  const std::string dir = dir_of(target);
  return (dir == "/" ? "" : dir) + "/.brevilon.old-" + std::to_string(inode);
}

bool restore_cut_short_save(const std::string& path, std::string* why) {
  const std::string target = resolved_target(path);
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  const std::string copy = old_copy_name(target, st.st_ino);
  const int from = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (from < 0) return true;
  bool ok = true;
  struct stat held, named;
  // Only a copy a save of this file could have made counts: a file of its
  // own (one link), made by the file's owner, by root or by this user, so
  // that nobody else can plant content to be put into the file. Locked, it
  // belongs to a save under way; another program may also have put it back
  // and removed it meanwhile.
  const bool ours = fstat(from, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 &&
                    (held.st_uid == st.st_uid || held.st_uid == 0 || held.st_uid == geteuid());
  if (ours && unlocked(from) && stat(copy.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
      named.st_dev == held.st_dev) {
    const int to = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ok = to >= 0 && copy_content(from, to) && fsync(to) == 0;
    const int err = errno;
    if (to >= 0) close(to);
    if (ok) {
      unlink(copy.c_str());
      sync_dir(dir_of(target));
      File_Note_Hook(path + ": restored as it was before a save of it that was cut short");
    } else if (why != nullptr) {
      *why = "a save of it was cut short, and its old content, kept in " + copy +
             ", cannot be put back: " + file_error_text(err);
    }
  }
  close(from);
  return ok;
}

void remove_dead_new_files(const std::string& target) {
  const std::string stem = base_of(name_beside(target, ".new"));
  DIR* dir = opendir(dir_of(target).c_str());
  if (dir == nullptr) return;
  const int at = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    const pid_t pid = pid_in_name(e->d_name, stem);
    if (pid <= 0 || running(pid)) continue;
    const int fd = openat(at, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && unlocked(fd)) unlinkat(at, e->d_name, 0);
    close(fd);
  }
  closedir(dir);
}
