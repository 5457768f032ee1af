/*
 * Gives tests a uniquely named directory and a temporary change of working directory, both undone
 * by destructors. Paths are built by appending names to path_, which therefore keeps its final
 * "/".
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  // mkdtemp replaces the X's in this buffer, so templ then holds the real name.
  std::string templ = (std::filesystem::temp_directory_path() / "brevilon-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ + "/";
}

TempDir::~TempDir() {
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

void TempDir::make_dir(const std::string& name) const { std::filesystem::create_directory(path_ + name); }

std::string TempDir::make_deep_dir(std::size_t length) const {
  // The least that can be added is a name of one character and its "/".
  if (length < path_.size() + 2)
    throw std::runtime_error("a deep directory must lie below the temporary one");
  std::string rel;
  char letter = 'a';
  while (path_.size() + rel.size() < length) {
    // With 300 left, a 200-character name and its "/" leave 99, which the next round fills with 98
    // and "/". With 202 left, 200 would leave 1, so 199 is taken and 2 remain for one more level.
    const std::size_t left = length - path_.size() - rel.size();  // with the "/"
    // Never leave a single character, which could only be a bare "/".
    std::size_t part = left <= 201 ? left - 1 : (left - 201 == 1 ? 199 : 200);
    rel += std::string(part, letter) + "/";
    letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
    std::filesystem::create_directory(path_ + rel);
  }
  return rel;
}

// The old directory is noted before the change, so that the destructor can return to it.
InDir::InDir(const std::string& dir) : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

InDir::~InDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

}  // namespace testing_support
