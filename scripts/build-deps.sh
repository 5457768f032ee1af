#!/bin/sh
# The Debian packages a build needs beyond a C++ toolchain with CMake, and
# with "test" those the tests need too: on a new machine they are installed
# (as root, through apt-get), elsewhere the command that installs them is
# named. Quiet when everything is there. BREVILON_DEPS_ROOT is where the
# headers are looked for (the tests of this script set it).
set -eu
root=${BREVILON_DEPS_ROOT:-}
need=""
[ -f "$root/usr/include/ncurses.h" ] || need="$need libncurses-dev"
[ -f "$root/usr/include/nlohmann/json.hpp" ] || need="$need nlohmann-json3-dev"
if [ "${1:-}" = test ]; then
  [ -f "$root/usr/include/gtest/gtest.h" ] || need="$need libgtest-dev"
fi
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing what the build needs:$need"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need
else
  echo "The build needs these packages: sudo apt-get install$need" >&2
  exit 1
fi
