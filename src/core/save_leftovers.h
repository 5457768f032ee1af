// What a save that was killed half way leaves beside its target, found and
// dealt with by the next program that saves or opens the file: the new
// files of programs that no longer run are removed, and a file with several
// links that was being rewritten in place gets its old content back from
// the copy kept beside it.
#pragma once

#include <sys/types.h>

#include <string>

// The name of the copy of a hard-linked target's old content while the
// target is rewritten in place: ".brevilon.old-" + its inode number, in its
// directory. The copy belongs to that file alone, and an open through any of
// its links in that directory finds it (a link in another directory cannot:
// nothing leads from a file to its other names).
std::string old_copy_name(const std::string& target, ino_t inode);

// Puts back the old content of path (symbolic links followed) where a copy
// of it shows that a rewrite in place was cut short, and tells the user
// through File_Note_Hook. True when path may now be read or replaced: there
// was nothing to restore, it is restored, or another program's save of it
// is under way; false, with why, when the copy cannot be put back (the
// file then holds part old, part new content, and must not be read).
bool restore_cut_short_save(const std::string& path, std::string* why = nullptr);

// Removes the new files beside target that saves of target (".NAME.new<pid>-<n>",
// or ".brevilon.new<pid>-<n>" beside a name too long for that) left when
// their program was killed: the program is no longer running and holds no
// lock on them. Those of a running program are its save under way. A save
// that makes such a named file calls it (a look through the directory).
void remove_dead_new_files(const std::string& target);

// Where a note for the user about a file goes (a restore by
// restore_cut_short_save). Standard error, as "PROGRAM: note", unless the
// program sets another: the simulator keeps the notes until the screen is
// given back.
extern void (*File_Note_Hook)(const std::string& note);
