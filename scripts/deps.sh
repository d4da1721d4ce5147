#!/bin/sh
# Checks the Debian packages a build needs, and installs the missing ones
# when it can (as root, or through sudo).
#
#   deps.sh play    what a game needs: the compiler, CMake and the libraries
#                   the game links (toml11; libcrypto for the league's
#                   packet signatures) (make play, make install)
#   deps.sh [test]  that, and what the tests need: GoogleTest, libvterm,
#                   libfaketime, Google Benchmark, Chromium and libpng (the
#                   bulletin screenshots), binkd (the league's mailer), man (the
#                   manual page check), Node.js and npm (the caller's
#                   terminal as xterm.js; the build installs @xterm/headless
#                   from tests/e2e/xterm/package-lock.json with npm ci),
#                   strace (the durable-save checks watch and fail the
#                   door's flushes) (make, make test)
#   deps.sh check   that, and what `make check` and `make fuzz` need: clang
#                   and its runtime libraries (the sanitizers and libFuzzer;
#                   libclang-rt-dev is the one of Debian's default clang,
#                   libclang-rt-14-dev on Debian 12)
set -e
need="g++ binutils cmake make libtoml11-dev libssl-dev"
tests="pkg-config libgtest-dev libgmock-dev faketime libbenchmark-dev chromium libpng-dev libvterm-dev binkd man-db groff-base bsdextrautils nodejs npm strace"
case ${1:-test} in
  play) ;;
  test) need="$need $tests" ;;
  check) need="$need $tests clang libclang-rt-dev" ;;
  *) echo "usage: $0 [play|test|check]" >&2; exit 2 ;;
esac
# npm is there when its command is: another build of Node.js (NodeSource's,
# say) brings npm inside its nodejs package and refuses Debian's npm.
present() {
  [ "$1" = npm ] && command -v npm >/dev/null && return 0
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}
missing=""
for p in $need; do
  present "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then SUDO=""; elif command -v sudo >/dev/null; then SUDO="sudo"; else
  echo "Please install these Debian packages (as root):$missing" >&2; exit 1
fi
echo "Installing missing packages:$missing"
export DEBIAN_FRONTEND=noninteractive
# binkd (the FTN mailer the league tests run on loopback) comes with a system
# service. Nothing here uses it: each test starts its own binkd with its own
# configuration on ports free at that moment. So the install starts no
# service (it would hold port 24554 and spool into /var/spool/ftn): a
# policy-rc.d that refuses every start is put in place for the install when
# the machine has none, and removed afterwards. A binkd service the sysop
# runs anyway does the tests no harm.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ] && echo "$missing" | grep -q binkd; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  trap '$SUDO rm -f "$policy"' EXIT
fi
$SUDO apt-get update -qq || true
if ! $SUDO apt-get install -y -qq $missing >/dev/null; then
  echo "Could not install:$missing. Please install them and try again." >&2
  exit 1
fi
