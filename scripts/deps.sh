#!/bin/sh
# Checks the Debian packages the build and the tests need, and installs the
# missing ones when it can (as root, or through sudo).
set -e
need="g++ binutils cmake make pkg-config libgtest-dev libgmock-dev faketime libtoml11-dev libbenchmark-dev chromium libvterm-dev"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then SUDO=""; elif command -v sudo >/dev/null; then SUDO="sudo"; else
  echo "Please install these Debian packages (as root):$missing" >&2; exit 1
fi
echo "Installing missing packages:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
if ! $SUDO apt-get install -y -qq $missing >/dev/null; then
  echo "Could not install:$missing. Please install them and try again." >&2
  exit 1
fi
