#!/bin/sh
# Runs a command where it can write only the folders it is given, so that a
# test typing random or chosen paths into the program's save dialog can
# never write anywhere else on the machine.
#
#   confine.sh [--writable DIR]... -- COMMAND [ARG]...
#   confine.sh --describe [--writable DIR]...
#
# The command runs in a private mount namespace in which every mount is
# read-only but a bind mount of each DIR: as root in a mount namespace of its
# own, as an ordinary user in a user namespace (root inside it, with no more
# rights on any file than the user has). Where no namespace can be made,
# root is refused (status 125, and why: a test must never run the program
# unconfined as root), while an ordinary user runs the command as itself,
# which then cannot write what that user may not. Every step execs the next,
# so the process stays the one that started this script: its pid, terminal,
# signals and environment are the command's. --describe prints how a command
# would be confined here, or fails as above.
#
# A POSIX shell, not bash: bash drops PS1 and PS2 from the environment of a
# script, and the command must get the environment it was given.
set -eu

usage="usage: confine.sh [--writable DIR]... -- COMMAND [ARG]..."
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

fail() {
  echo "confine.sh: $*" >&2
  exit 125
}

# The inside part is told the mount namespace it was started from, and
# refuses to run in that one: it would make the machine's mounts read-only.
inside=0
describe=0
if [ "${1:-}" = --inside ]; then
  if [ $# -lt 2 ] || [ "$2" = "$(readlink /proc/self/ns/mnt)" ]; then
    fail "--inside runs only in a mount namespace of its own"
  fi
  inside=1
  shift 2
fi
# The folders, one a line (a folder whose name holds a line break is refused).
dirs=
nl='
'
while [ $# -gt 0 ]; do
  case "$1" in
    --writable)
      [ $# -ge 2 ] || fail "--writable needs a folder ($usage)"
      case "$2" in *"$nl"*) fail "a folder name with a line break: $2" ;; esac
      if [ $inside = 0 ]; then
        d=$(realpath -e -- "$2" 2>/dev/null) || fail "$2: no such folder"
        [ -d "$d" ] || fail "$d is not a folder"
      else
        d=$2
      fi
      dirs=$dirs$d$nl
      shift 2
      ;;
    --describe)
      describe=1
      shift
      ;;
    --)
      shift
      break
      ;;
    *) fail "unknown option $1 ($usage)" ;;
  esac
done
[ $describe = 1 ] || [ $# -gt 0 ] || fail "no command ($usage)"

is_writable() { printf '%s' "$dirs" | grep -Fqx -e "$1"; }

# Every mount as "POINT<tab>OPTIONS", in the order of /proc/self/mountinfo
# (which writes a blank, a tab, a line break and a backslash in a path as
# octal escapes, read back here by printf).
mounts() {
  sed 's/\\/\\0/g' /proc/self/mountinfo | while read -r _ _ _ _ point options _; do
    printf '%b\t%s\n' "$point" "$options"
  done
}

if [ $inside = 1 ]; then
  printf '%s' "$dirs" | while IFS= read -r d; do
    mount --bind "$d" "$d" || fail "cannot bind $d to itself"
  done
  # Every other mount read-only. Where several are stacked at one point,
  # the last is the one every path reaches.
  mounts | cut -f1 | sort -u | while IFS= read -r point; do
    is_writable "$point" || mount -o remount,bind,ro "$point" 2>/dev/null || true
  done
  # What could not be remounted must be read-only already, or out of reach:
  # a mount inside a directory this user may not enter (another user's
  # test, say) is reached by no path the command can take.
  left=$(mounts | awk -F '\t' '{ last[$1] = $2 } END { for (p in last) print p "\t" last[p] }' | while IFS="$(printf '\t')" read -r point options; do
    is_writable "$point" && continue
    [ -e "$point" ] || continue
    case ",$options," in *,ro,*) ;; *) printf '%s ' "$point" ;; esac
  done)
  [ -z "$left" ] || fail "still writable in the private mount namespace: $left"
  # The working directory was found before the mounts changed: found again
  # by its path, it is the writable bind mount where it lies in one.
  cd "$(pwd)" 2>/dev/null || true
  exec "$@"
fi

if [ "$(id -u)" = 0 ]; then
  ns="unshare --mount --propagation private"
else
  ns="unshare --user --map-root-user --mount --propagation private"
fi
# A remount in a namespace of its own changes nothing outside it.
# shellcheck disable=SC2086 # $ns is words
if ! $ns -- mount -o remount,bind,ro / 2>/dev/null; then
  [ "$(id -u)" != 0 ] || fail "no private mount namespace can be made here ($ns): as root, a test would run the program unconfined"
  if [ $describe = 1 ]; then
    echo "as the user $(id -un), with no private mount namespace here"
    exit 0
  fi
  exec "$@"
fi
if [ $describe = 1 ]; then
  echo "in a private mount namespace, read-only but $(printf '%s' "${dirs:-nothing$nl}" | tr '\n' ' ')"
  exit 0
fi
# The folders go before the command again, as options of the inside part.
set -- -- "$@"
while IFS= read -r d; do
  [ -z "$d" ] || set -- --writable "$d" "$@"
done <<EOF
$dirs
EOF
# shellcheck disable=SC2086
exec $ns -- "$self" --inside "$(readlink /proc/self/ns/mnt)" "$@"
