#!/bin/sh
# Removes what `make install` wrote under ROOT (DESTDIR and PREFIX), by the
# list the installation keeps in ROOT/share/brevilon/installed-files.txt:
# the files it names, the list itself, and the folders of Brevilon's own
# once they are empty. Nothing else is touched.
set -eu
root=$1
list="$root/share/brevilon/installed-files.txt"
if [ ! -f "$list" ]; then
  echo "uninstall: $list is not there: nothing was installed in $root" >&2
  exit 1
fi
# Every path lies under the root.
while read -r kind path; do
  case "$path" in
    /* | .. | ../* | */../* | */..) echo "uninstall: $list names $path, outside $root" >&2; exit 1 ;;
  esac
done <"$list"
dirs=$(sed -n 's/^dir //p' "$list")
while read -r kind path; do
  if [ "$kind" = file ]; then rm -f "$root/$path"; fi
done <"$list"
rm -f "$list"
printf '%s\n' "$dirs" | while read -r dir; do
  if [ -n "$dir" ]; then rmdir "$root/$dir" 2>/dev/null || true; fi
done
echo "uninstall: removed what was installed in $root"
