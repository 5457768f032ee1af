#!/bin/sh
# The Debian packages a build needs beyond a C++ toolchain with CMake: on a
# new machine they are installed (as root, through apt-get), elsewhere the
# command that installs them is named. Quiet when everything is there.
set -eu
need=""
[ -f /usr/include/ncurses.h ] || need="$need libncurses-dev"
[ -f /usr/include/nlohmann/json.hpp ] || need="$need nlohmann-json3-dev"
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing what the build needs:$need"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need
else
  echo "The build needs these packages: sudo apt-get install$need" >&2
  exit 1
fi
