#!/bin/sh
# Runs the benchmarks, then measures what the door costs a board at rest:
# the CPU an idle door uses while it waits at a prompt for 10 seconds
# (goal: under 20 ms) and the write calls that carry a screen to the caller.
# Usage: scripts/bench.sh [build directory]
set -e
build=${1:-build}
status=0

for bench in "$build"/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2 || status=1
done

echo "== idle door at a prompt"
dir=$(mktemp -d /tmp/zelvina-bench-XXXXXX)
trap 'rm -rf "$dir"' EXIT
printf 'COM1:\r\n38400\r\n' > "$dir/door.sys"
i=3
while [ $i -le 35 ]; do
  case $i in
    10) printf 'Bench Caller\r\n' ;;
    19) printf '60\r\n' ;;
    20) printf 'GR\r\n' ;;
    21) printf '24\r\n' ;;
    35) printf 'Bencher\r\n' ;;
    *) printf '\r\n' ;;
  esac >> "$dir/door.sys"
  i=$((i + 1))
done
mkfifo "$dir/keys"
binary=$(cd "$build" && pwd)/zelvina
(cd "$dir" && exec "$binary" door.sys < keys > output 2> errors) &
pid=$!
exec 3> "$dir/keys"   # the caller's side stays open: the door waits for a key
sleep 1               # the title is drawn; the door now waits at its pause
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(cpu_ticks)
sleep 10
after=$(cpu_ticks)
idle_ms=$(( (after - before) * 1000 / ticks_per_second ))
echo "CPU used in 10 s idle at a prompt: ${idle_ms} ms (goal: under 20 ms)"
[ "$idle_ms" -lt 20 ] || status=1
if command -v strace >/dev/null 2>&1; then
  # One key: the title's pause ends and the next screen goes out.
  strace -f -e trace=write -o "$dir/trace" -p $pid 2>/dev/null &
  tracer=$!
  sleep 0.5
  printf ' ' >&3
  sleep 1
  kill $tracer 2>/dev/null || true
  if [ -s "$dir/trace" ]; then
    echo "write calls for the next screen: $(grep -c 'write(1,' "$dir/trace" || true)"
  else
    echo "write calls not measured (strace may not attach here)"
  fi
fi
exec 3>&-
wait $pid || true
exit $status
