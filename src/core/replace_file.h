// Writing a whole file without ever losing the one it replaces.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Writes the new content in a file beside path (unnamed where the file
// system allows) and puts it in place only when every write succeeded:
// - a symbolic link is followed, and the file it names is replaced (the
//   link stays);
// - anything at path that is not a regular file (a directory, a device, a
//   FIFO) is refused, and so is a file the user may not open for writing;
// - a file with several hard links is rewritten in place once the complete
//   new content exists beside it, so that every link sees it; its old
//   content is kept whole in a copy beside it until the new content is
//   synced, and comes back at once if the rewrite fails, or at the next
//   open or save of the file if the program is killed meanwhile
//   (core/save_leftovers);
// - otherwise the new file is renamed over path and takes over the old
//   file's permissions (and its owner, where allowed).
// Nothing is left beside path: the new file has no name until it is put in
// place where the file system allows, and otherwise signals that end the
// program wait until it is in place or removed. What a kill that cannot be
// caught leaves (a named new file, the copy of a hard-linked file's old
// content) the next save of path removes or puts back. On failure path is
// left as it was and error, when given, tells why: "cannot write PATH: the
// file system is full", "cannot replace PATH: it is not a regular file", ...
bool replace_file(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The same for content too large to hold in memory: body writes it to fd
// (for instance with write_all) and returns false, with errno set, when it
// cannot.
using FileBody = std::function<bool(int fd)>;
bool replace_file_with(const std::string& path, const FileBody& body, std::string* error = nullptr);

// The same in steps, for a writer that is handed its records one by one:
// begin_replace makes the new file (after the same checks), the caller
// writes everything to fd, commit_replace puts it in place, abort_replace
// removes it (the target stays as it was). While an unnamed new file is
// written, a signal that ends the program leaves nothing behind; a named
// one holds those signals from begin to commit or abort.
struct PendingReplace {
  int fd = -1;
  std::string path;    // as given, for the messages
  std::string target;  // the file replaced, links followed
  std::string named;   // the new file's name, while it has one
  bool existed = false;
  unsigned mode = 0, uid = 0, gid = 0;
  unsigned long links = 0;
  bool holding = false;
  unsigned char held_mask[128] = {};  // the signal mask to go back to
};
bool begin_replace(PendingReplace& p, const std::string& path, std::string* error = nullptr);
bool commit_replace(PendingReplace& p, std::string* error = nullptr);
void abort_replace(PendingReplace& p);

// Every byte to fd, or false with errno set.
bool write_all(int fd, const void* data, std::size_t size);

// The whole content of from (read from its start) written over to, which is
// cut to its length; false with errno set.
bool copy_content(int from, int to);

// The checks replace_file makes before it writes anything, for commands that
// must refuse a target before they run: false, with the reason, when a
// replace_file of path would be refused.
bool check_replaceable(const std::string& path, std::string* error = nullptr);

// The file a path names, symbolic links followed (the path itself when
// nothing is there yet).
std::string resolved_target(const std::string& path);

// Whether two paths name one file: by its inode when both are there, else by
// the name they resolve to (an output and a log that do not exist yet can
// still be one file). A command never writes over one of its inputs.
bool same_file(const std::string& a, const std::string& b);

// The cause of a failed file operation in words: "the file system is full"
// for ENOSPC, else the system's text.
std::string file_error_text(int err);

// The directory of path: "." for a bare name, "/" for a name in the root.
std::string dir_of(const std::string& path);
// Makes the entries of directory dir durable (a new name, a removal), where
// it can be opened.
void sync_dir(const std::string& dir);

// The name of a new file beside path: "." + path's name + suffix in path's
// directory, or ".brevilon" + suffix where that would be longer than the
// system allows a name to be, so that a file of the longest name can still
// be replaced.
std::string name_beside(const std::string& path, const std::string& suffix);

// For tests: false makes every save use a named file beside the target, as
// on file systems without unnamed files.
extern bool Replace_Unnamed_Files;

// For tests that kill a save at each step of a rewrite in place: called once
// the copy of the old content is made and synced, once it has its name,
// after each block of the new content is written, once the new content is
// synced and once the copy is gone.
enum class RewriteStep { CopyMade, CopyNamed, BlockWritten, Rewritten, CopyRemoved };
extern void (*Rewrite_Step_Hook)(RewriteStep step);
