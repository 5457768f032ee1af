#include "core/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/save_leftovers.h"

bool Replace_Unnamed_Files = true;
void (*Rewrite_Step_Hook)(RewriteStep step) = nullptr;

namespace {

constexpr int kMaxLinkHops = 40;

struct Failure {
  std::string* error;
  const char* verb;  // "write", "replace"
  const std::string& path;
  bool operator()(int err) const {
    if (error != nullptr) *error = std::string("cannot ") + verb + " " + path + ": " + file_error_text(err);
    errno = err;
    return false;
  }
  bool operator()(const char* why) const {
    if (error != nullptr) *error = std::string("cannot ") + verb + " " + path + ": " + why;
    errno = EINVAL;
    return false;
  }
};

bool read_link(const std::string& path, std::string& target) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      target.assign(buf.data(), static_cast<std::size_t>(n));
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

// Follows links to the file they name; sets errno when a link cannot be
// followed. A name where nothing is yet is its own target.
bool follow_links(const std::string& path, std::string& out) {
  std::string p = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat ls;
    if (lstat(p.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) {
      out = p;
      return true;
    }
    std::string link;
    if (!read_link(p, link)) return false;
    p = !link.empty() && link[0] == '/' ? link : dir_of(p) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

static_assert(sizeof(sigset_t) <= sizeof(PendingReplace::held_mask));

// Ending signals wait while a new file with a name exists beside the target.
void hold_ending_signals(PendingReplace& p) {
  if (p.holding) return;
  sigset_t set, old;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, &old);
  std::memcpy(p.held_mask, &old, sizeof old);
  p.holding = true;
}

void release_ending_signals(PendingReplace& p) {
  if (!p.holding) return;
  sigset_t old;
  std::memcpy(&old, p.held_mask, sizeof old);
  p.holding = false;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// What is at the target now, and whether replace_file may go on.
struct Existing {
  bool there = false;
  struct stat st {};
};

bool examine(const std::string& target, Existing& e, const Failure& fail) {
  if (stat(target.c_str(), &e.st) != 0) {
    if (errno != ENOENT) return fail(errno);
    e.there = false;
    return true;
  }
  e.there = true;
  if (!S_ISREG(e.st.st_mode))
    return fail(S_ISDIR(e.st.st_mode) ? "it is a directory" : "it is not a regular file");
  // Refused exactly when a truncating write would be: the open itself
  // decides, with the user's own rights. Non-blocking: it is a regular file
  // now, but need not be by the time of the open.
  int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct stat now;
  bool same = fstat(fd, &now) == 0 && S_ISREG(now.st_mode);
  close(fd);
  if (!same) return fail("it is not a regular file");
  return true;
}

bool unnamed_possible() {
#ifdef O_TMPFILE
  return Replace_Unnamed_Files && access("/proc/self/fd", X_OK) == 0;
#else
  return false;
#endif
}

// A new file beside target: unnamed where the file system allows, else
// under a name no other file has.
int open_beside(const std::string& target, std::string& named) {
  const std::string dir = dir_of(target);
  named.clear();
#ifdef O_TMPFILE
  if (unnamed_possible()) {
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
#endif
  const std::string stem = ".new" + std::to_string(getpid()) + "-";
  for (int n = 0; n < 1000; ++n) {
    named = name_beside(target, stem + std::to_string(n));
    int fd = open(named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      // Locked while it lives: the next save removes it only once no
      // program holds it (remove_dead_new_files).
      if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
      if (fd < 0) named.clear();
      return fd;
    }
  }
  named.clear();
  errno = EEXIST;
  return -1;
}

// Gives an unnamed file a name beside target, for the rename.
bool name_unnamed(int fd, const std::string& target, std::string& named) {
  flock(fd, LOCK_EX | LOCK_NB);
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const std::string stem = ".new" + std::to_string(getpid()) + "-";
  for (int n = 0; n < 1000; ++n) {
    named = name_beside(target, stem + std::to_string(n));
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  named.clear();
  return false;
}

// A file that may be written in a directory that may not: the new file is
// made beside the old one, so the directory is what stands in the way.
bool directory_failure(std::string* error, const std::string& path, const std::string& target, int err) {
  if (error != nullptr)
    *error = "cannot replace " + path + ": its directory " + dir_of(target) + " cannot be written (" +
             file_error_text(err) + "), where the new file is made first; write elsewhere or make " +
             dir_of(target) + " writable";
  errno = err;
  return false;
}

void step(RewriteStep at) {
  if (Rewrite_Step_Hook != nullptr) Rewrite_Step_Hook(at);
}

// Copies from into to, block by block; with report, each block is a step
// of the rewrite for the tests.
bool copy_fd(int from, int to, off_t& size, bool report = false) {
  char buf[65536];
  size = 0;
  for (;;) {
    ssize_t n = pread(from, buf, sizeof buf, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    ssize_t w = pwrite(to, buf, static_cast<std::size_t>(n), size);
    if (w != n) {
      if (w >= 0) errno = ENOSPC;
      return false;
    }
    size += n;
    if (report) step(RewriteStep::BlockWritten);
  }
  return ftruncate(to, size) == 0;
}

// Gives the finished copy of the old content its name, which no other file
// may have: a copy by that name is another program's save under way.
bool name_old_copy(int fd, const std::string& made_as, const std::string& name) {
  if (made_as.empty()) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  const bool named = link(made_as.c_str(), name.c_str()) == 0;
  const int err = errno;
  unlink(made_as.c_str());
  errno = err;
  return named;
}

// Rewrites a hard-linked target in place from the complete new content in
// fresh, so that every link sees it. The old content is copied beside it
// first, synced, and only then given its name (old_copy_name), so that the
// copy is whole whenever it exists: a kill at any moment of the rewrite
// leaves it for the next program that opens or saves the file to put back
// (restore_cut_short_save). It goes once the new content is synced; a
// failed rewrite puts it back at once.
bool rewrite_in_place(const std::string& target, int fresh, std::string& why) {
  const int to = open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (to < 0) return false;
  struct stat st {};
  std::string made_as;
  int copy = -1;
  off_t size = 0;
  bool ok = fstat(to, &st) == 0 && (copy = open_beside(target, made_as)) >= 0;
  if (ok) flock(copy, LOCK_EX | LOCK_NB);
  ok = ok && copy_fd(to, copy, size) && fsync(copy) == 0;
  if (ok) step(RewriteStep::CopyMade);
  const std::string copy_name = old_copy_name(target, st.st_ino);
  if (ok && !name_old_copy(copy, made_as, copy_name)) {
    if (errno == EEXIST) why = "another program is saving it now";
    ok = false;
  } else if (!ok && !made_as.empty()) {
    unlink(made_as.c_str());
  }
  if (ok) {
    sync_dir(dir_of(target));
    step(RewriteStep::CopyNamed);
    struct stat now;
    if (fstat(fresh, &now) == 0 && now.st_size > size) {
      int e = posix_fallocate(to, 0, now.st_size);
      if (e != 0 && e != EOPNOTSUPP && e != EINVAL) {
        errno = e;
        ok = false;
      }
    }
    ok = ok && copy_fd(fresh, to, size, true) && fsync(to) == 0;
    const int err = errno;
    if (ok) step(RewriteStep::Rewritten);
    // The new content, or the old one back, synced: the copy has done its
    // work. A copy that cannot be put back stays for the next program.
    if (ok || (copy_fd(copy, to, size) && fsync(to) == 0)) {
      unlink(copy_name.c_str());
      sync_dir(dir_of(target));
      if (ok) step(RewriteStep::CopyRemoved);
    } else {
      why = file_error_text(err) + "; its old content is kept in " + copy_name +
            ", and the next program that opens it puts it back";
    }
    errno = err;
  }
  const int err = errno;
  if (copy >= 0) close(copy);
  close(to);
  errno = err;
  return ok;
}

}  // namespace

bool copy_content(int from, int to) {
  off_t size = 0;
  return copy_fd(from, to, size);
}

std::string file_error_text(int err) {
  switch (err) {
    case ENOSPC: return "the file system is full";
    case EDQUOT: return "the disk quota is used up";
    case EROFS: return "the file system is read-only";
    case EFBIG: return "the file would be larger than allowed";
    default: return std::strerror(err);
  }
}

std::string dir_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void sync_dir(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string name_beside(const std::string& path, const std::string& suffix) {
  const std::size_t slash = path.rfind('/');
  const std::size_t base_len = slash == std::string::npos ? path.size() : path.size() - slash - 1;
  const std::string dir = path.substr(0, path.size() - base_len);
  if (1 + base_len + suffix.size() <= NAME_MAX) return dir + "." + path.substr(dir.size()) + suffix;
  return dir + ".brevilon" + suffix;
}

std::string resolved_target(const std::string& path) {
  std::string target;
  return follow_links(path, target) ? target : path;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool a_there = stat(a.c_str(), &sa) == 0, b_there = stat(b.c_str(), &sb) == 0;
  if (a_there && b_there) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_there != b_there) return false;
  namespace fs = std::filesystem;
  std::error_code ec1, ec2;
  const auto ca = fs::weakly_canonical(fs::absolute(resolved_target(a), ec1), ec1);
  const auto cb = fs::weakly_canonical(fs::absolute(resolved_target(b), ec2), ec2);
  return !ec1 && !ec2 && ca == cb;
}

bool write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool check_replaceable(const std::string& path, std::string* error) {
  const Failure fail{error, "replace", path};
  std::string target;
  if (!follow_links(path, target)) return fail(errno);
  Existing e;
  if (!examine(target, e, fail)) return false;
  if (access(dir_of(target).c_str(), W_OK | X_OK) != 0) {
    if (!e.there || errno == ENOENT) return Failure{error, "write", path}(errno);
    return directory_failure(error, path, target, errno);
  }
  return true;
}

bool begin_replace(PendingReplace& p, const std::string& path, std::string* error) {
  abort_replace(p);
  p.path = path;
  const Failure refuse{error, "replace", path};
  if (!follow_links(path, p.target)) return refuse(errno);
  std::string why;
  if (!restore_cut_short_save(p.target, &why)) return refuse(why.c_str());
  Existing e;
  if (!examine(p.target, e, refuse)) return false;
  p.existed = e.there;
  p.mode = e.st.st_mode & 07777;
  p.uid = e.st.st_uid;
  p.gid = e.st.st_gid;
  p.links = e.st.st_nlink;
  // Held first: a named file must not be left by a signal even as it is
  // made. An unnamed one vanishes with the program, and needs no holding.
  hold_ending_signals(p);
  p.fd = open_beside(p.target, p.named);
  if (p.fd < 0) {
    const int err = errno;
    release_ending_signals(p);
    if (err == EACCES || err == EPERM) return directory_failure(error, path, p.target, err);
    return Failure{error, "create", path}(err);
  }
  if (p.named.empty()) release_ending_signals(p);
  // Named new files are what a killed save leaves where the file system has
  // no unnamed ones: this save removes those of programs that have ended.
  // (With unnamed files only the instant before the rename has a name.)
  if (!p.named.empty()) remove_dead_new_files(p.target);
  return true;
}

void abort_replace(PendingReplace& p) {
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  if (!p.named.empty()) unlink(p.named.c_str());
  p.named.clear();
  release_ending_signals(p);
}

bool commit_replace(PendingReplace& p, std::string* error) {
  const Failure fail{error, "write", p.path};
  const Failure refuse{error, "replace", p.path};
  auto give_up = [&](int err, const Failure& how) {
    abort_replace(p);
    return how(err);
  };
  if (p.fd < 0) return fail(EBADF);
  if (fsync(p.fd) != 0) return give_up(errno, fail);
  // From here on the old file is being replaced: nothing may stop half way.
  hold_ending_signals(p);
  if (p.existed && p.links > 1) {
    // Every link must see the new content: rewrite the file itself.
    std::string why;
    if (!rewrite_in_place(p.target, p.fd, why)) {
      const int err = errno;
      abort_replace(p);
      return why.empty() ? fail(err) : fail(why.c_str());
    }
    abort_replace(p);  // the new file has done its work
    return true;
  }
  if (p.existed) {
    fchmod(p.fd, p.mode);
    if (p.uid != geteuid() || p.gid != getegid())
      if (fchown(p.fd, p.uid, p.gid) != 0) fchmod(p.fd, p.mode & 0777);
  }
  if (p.named.empty() && !name_unnamed(p.fd, p.target, p.named)) return give_up(errno, fail);
  if (std::rename(p.named.c_str(), p.target.c_str()) != 0) return give_up(errno, refuse);
  p.named.clear();
  abort_replace(p);  // closes the file, now in place
  return true;
}

bool replace_file_with(const std::string& path, const FileBody& body, std::string* error) {
  PendingReplace p;
  if (!begin_replace(p, path, error)) return false;
  if (!body(p.fd)) {
    const int err = errno;
    abort_replace(p);
    return Failure{error, "write", path}(err);
  }
  return commit_replace(p, error);
}

bool replace_file(const std::string& path, std::string_view bytes, std::string* error) {
  return replace_file_with(
      path, [bytes](int fd) { return write_all(fd, bytes.data(), bytes.size()); }, error);
}
