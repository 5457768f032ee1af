// Writing a whole file without ever losing the one it replaces.
#pragma once

#include <string>

// Writes bytes to a new file beside path and renames it over path only when
// every write and the close succeeded; on any failure the new file is
// removed and path is left as it was. Returns 1 on success, else 0.
int replace_file(const std::string& path, const std::string& bytes);
