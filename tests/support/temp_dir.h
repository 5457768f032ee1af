// Test support: a fresh directory of fixture files, removed afterwards,
// and a stay in another working directory.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, ending with "/".
  const std::string& path() const { return path_; }
  // Writes bytes into the file name (relative to the directory).
  void write(const std::string& name, const std::string& bytes) const;
  void make_dir(const std::string& name) const;
  // Makes nested directories (at most 200 characters a name) down to one
  // whose path, path() included, is exactly length characters with its
  // final "/"; returns that path relative to path().
  std::string make_deep_dir(std::size_t length) const;

 private:
  std::string path_;
};

// Changes into dir for the life of the object, then back.
class InDir {
 public:
  explicit InDir(const std::string& dir);
  ~InDir();
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  std::string previous_;
};

}  // namespace testing_support
