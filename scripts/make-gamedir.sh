#!/bin/sh
# Lays out a game directory: the zelvina binary, the sysop's zeldata tool
# and the compiled game data.
#
#   scripts/make-gamedir.sh [--refresh-data] [--strip] BUILD_DIR TARGET_DIR
#
# --strip installs the programs without their symbols and debugging
# information (what `make install` does; the build's own copies keep them).
# The players' and the community's files (scores.dat, mail.dat, slime.dat,
# zelvina.nws, zelvina.old, maint.dat) are never written. Game data files
# that already exist are kept, since a sysop may have edited them, unless
# --refresh-data is given (or ZELVINA_REFRESH_DATA=1 is set): then each one
# that differs from the shipped file is kept as <name>.bak and replaced.
set -eu

refresh=${ZELVINA_REFRESH_DATA:-0}
strip_programs=0
while [ $# -gt 0 ]; do
  case $1 in
    --refresh-data) refresh=1; shift ;;
    --strip) strip_programs=1; shift ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  echo "usage: $0 [--refresh-data] [--strip] BUILD_DIR TARGET_DIR" >&2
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
  if [ "$strip_programs" = 1 ] && [ "$(head -c 4 "$1")" = "$(printf '\177ELF')" ]; then
    strip -o "$target/.$2.new" "$1"
  else
    cp "$1" "$target/.$2.new"
  fi
  chmod 755 "$target/.$2.new"
  mv -f "$target/.$2.new" "$target/$2"
}
install_program "$build/zelvina" zelvina
[ -x "$build/tools/zeldata" ] && install_program "$build/tools/zeldata" zeldata

# Only the game data by name: whatever else lies in gamedata/ stays there.
kept=""
refreshed=""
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
    refreshed="$refreshed $name"
  else
    kept="$kept $name"
  fi
done
if [ -n "$refreshed" ]; then
  echo "Refreshed the game data of $target from this build:$refreshed (each old file is kept as <name>.bak)"
fi
if [ -n "$kept" ]; then
  echo "Kept the game data of $target that differs from this build:$kept"
  echo "(run with --refresh-data, or ZELVINA_REFRESH_DATA=1, to replace it)"
fi
exit 0
