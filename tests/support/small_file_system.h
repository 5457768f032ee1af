// Test support: a small tmpfs on a folder of the test's own, for the tests
// of a full file system. Mounting needs root; the folder is unmounted when
// the object goes, before the temporary directory that holds it.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace testing_support {

class SmallFileSystem {
 public:
  // A file system of size ("8k") on the folder at, made if need be.
  SmallFileSystem(const std::string& at, const char* size) : at_(at) {
    std::error_code ec;
    std::filesystem::create_directories(at_, ec);
    mounted_ = geteuid() == 0 &&
               mount("tmpfs", at_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount(at_.c_str());
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  // Writes a filler of bytes, more than the file system holds: it is full
  // to the last byte, and the next write fails part way.
  void fill(std::size_t bytes) const {
    if (std::FILE* f = std::fopen((at_ + "filler").c_str(), "wb")) {
      const std::string block(bytes, 'x');
      std::fwrite(block.data(), 1, block.size(), f);
      std::fclose(f);
    }
  }

 private:
  std::string at_;  // ends in "/"
  bool mounted_ = false;
};

}  // namespace testing_support
