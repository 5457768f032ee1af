// Writing a whole file without ever losing the one it replaces.
#pragma once

#include <string>

// Writes bytes to a new file beside path and renames it over path only when
// every write and the close succeeded; on any failure the new file is
// removed and path is left as it was. Returns 1 on success, else 0.
int replace_file(const std::string& path, const std::string& bytes);

// The name of a new file beside path: "." + path's name + suffix in path's
// directory, or ".brevilon" + suffix where that would be longer than the
// system allows a name to be, so that a file of the longest name can still
// be replaced.
std::string name_beside(const std::string& path, const std::string& suffix);
