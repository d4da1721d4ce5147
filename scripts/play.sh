#!/bin/sh
# make play: builds only what a local game needs (the game, zeldata and the
# game data) with the build's chatter kept in a log, lays out a game
# directory under the build directory with this build's game data and
# starts a local game in it.
#
#   scripts/play.sh BUILD_DIR JOBS
set -u
build=$1
jobs=$2
log=$build/play-build.log
mkdir -p "$build"
echo "Building the game, zeldata and the game data in $build ..."
if ! { cmake -S . -B "$build" -DZELVINA_WERROR=OFF && cmake --build "$build" -j "$jobs" --target zelvina zeldata gamedata; } \
    >"$log" 2>&1; then
  # The errors in full, without the progress lines around them.
  grep -v -e '^\[ *[0-9]*%\]' -e 'Entering directory' -e 'Leaving directory' \
    -e '^Consolidate compiler generated dependencies' "$log" >&2
  echo "The build failed; its whole output is in $log." >&2
  exit 1
fi
# The local game plays the data of this build: data/ edited or updated
# since the last game replaces what build/game holds (each old file is kept
# as <name>.bak); the players' files there stay as they are.
scripts/make-gamedir.sh --refresh-data "$build" "$build/game" || exit 1
if ! scripts/check-terminal.sh; then
  printf 'Press Enter to play anyway, or Ctrl-C to stop. '
  read -r _ || exit 1
fi
cd "$build/game" && exec ../zelvina -L
