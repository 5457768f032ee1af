// Test support: a character device for the tests that must see a device
// refused. As root it is a node of the null device in a directory of its
// own, so that a save that wrongly replaced it could never take the
// machine's /dev/null with it (every other program on the machine needs
// that one); an unprivileged user cannot replace /dev/null, so there the
// real one is safe to use.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace testing_support {

class PrivateDevice {
 public:
  PrivateDevice() {
    const std::string node = dir_.path() + "null";
    if (geteuid() == 0 && mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) path_ = node;
  }
  // The device's path.
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_ = "/dev/null";
};

}  // namespace testing_support
