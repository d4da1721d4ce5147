#!/bin/sh
# Lays out a game directory: the zelvina binary, the sysop's zeldata tool
# and the compiled game data.
#
#   scripts/make-gamedir.sh [--refresh-data] BUILD_DIR TARGET_DIR
#
# The players' and the community's files (scores.dat, mail.dat, slime.dat,
# zelvina.nws, zelvina.old, maint.dat) are never written. Game data files
# that already exist are kept, since a sysop may have edited them, unless
# --refresh-data is given (or ZELVINA_REFRESH_DATA=1 is set): then each one
# that differs from the shipped file is kept as <name>.bak and replaced.
set -eu

refresh=${ZELVINA_REFRESH_DATA:-0}
if [ "${1:-}" = "--refresh-data" ]; then
  refresh=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--refresh-data] BUILD_DIR TARGET_DIR" >&2
  exit 2
fi
build=$1
target=$2

for f in "$build/zelvina" "$build/gamedata/level1.dat"; do
  if [ ! -e "$f" ]; then
    echo "$0: $f is missing: build first (make)" >&2
    exit 1
  fi
done
mkdir -p "$target"

# A program is replaced by renaming a fresh copy over it, which works even
# while a node is running the old one.
install_program() {
  cp "$1" "$target/.$2.new"
  chmod 755 "$target/.$2.new"
  mv -f "$target/.$2.new" "$target/$2"
}
install_program "$build/zelvina" zelvina
[ -x "$build/tools/zeldata" ] && install_program "$build/tools/zeldata" zeldata

# Only the game data by name: whatever else lies in gamedata/ stays there.
kept=""
for src in "$build"/gamedata/level*.dat "$build"/gamedata/riddles.dat \
           "$build"/gamedata/laugh.dat "$build"/gamedata/instruct.doc \
           "$build"/gamedata/zel-scr.*; do
  [ -f "$src" ] || continue
  name=$(basename "$src")
  dest="$target/$name"
  if [ ! -e "$dest" ]; then
    cp "$src" "$target/.$name.new" && mv -f "$target/.$name.new" "$dest"
  elif cmp -s "$src" "$dest"; then
    :
  elif [ "$refresh" = 1 ]; then
    cp -p "$dest" "$dest.bak"
    cp "$src" "$target/.$name.new" && mv -f "$target/.$name.new" "$dest"
    echo "Refreshed $dest (the old one is $name.bak)"
  else
    kept="$kept $name"
  fi
done
if [ -n "$kept" ]; then
  echo "Kept the game data of $target that differs from this build:$kept"
  echo "(run with --refresh-data, or ZELVINA_REFRESH_DATA=1, to replace it)"
fi
exit 0
