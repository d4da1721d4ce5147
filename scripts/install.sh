#!/bin/sh
# make install: lays out a game directory with stripped programs and puts
# the manual pages zelvina(6) and zeldata(8) under MANDIR.
#
#   scripts/install.sh BUILD_DIR TARGET_DIR MANDIR
set -eu
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR TARGET_DIR MANDIR" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
scripts/make-gamedir.sh --strip "$1" "$2"
for page in docs/man/zelvina.6 docs/man/zeldata.8; do
  section=${page##*.}
  mkdir -p "$3/man$section"
  cp "$page" "$3/man$section/.$(basename "$page").new"
  chmod 644 "$3/man$section/.$(basename "$page").new"
  mv -f "$3/man$section/.$(basename "$page").new" "$3/man$section/$(basename "$page")"
done
