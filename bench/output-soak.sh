#!/bin/bash
# Soaks the sound output on a private JACK dummy server: a busy 16-channel loop at a
# short buffer for a while, optionally with one core kept busy by a spinning shell.
#   bench/output-soak.sh [--busy-core] [seconds] [buffer ms] [ahead ms] [period]
# Needs a build with -DTAMBORIX_BUILD_BENCH=ON in build/ (or $BUILD).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
busy=""
if [ "${1:-}" = "--busy-core" ]; then busy=1; shift; fi
seconds=${1:-150}
buffer=${2:-10}
ahead=${3:-$buffer}
period=${4:-256}
cmake --build "$build" --target OutputSoak_timing >/dev/null

export JACK_DEFAULT_SERVER="tamborix-soak-$$" JACK_NO_START_SERVER=1
if jack_lsp >/dev/null 2>&1; then echo "a JACK server named $JACK_DEFAULT_SERVER already answers" >&2; exit 1; fi
log=$(mktemp)
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 44100 -p "$period" >"$log" 2>&1 &
jack_pid=$!
spinner=""
cleanup() {
  if [ -n "$spinner" ]; then kill "$spinner" 2>/dev/null || true; fi
  kill "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
  rm -f "$log"
}
trap cleanup EXIT
for _ in $(seq 1 250); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.02
done
jack_lsp >/dev/null 2>&1 || { echo "the JACK dummy server did not start:" >&2; cat "$log" >&2; exit 1; }
if [ -n "$busy" ]; then
  bash -c 'while :; do :; done' &
  spinner=$!
  echo "one core kept busy (pid $spinner)"
fi
echo "JACK dummy server, period $period frames; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/OutputSoak_timing" "$seconds" "$buffer" "$ahead"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); JACK server xruns in its log: $(grep -ci xrun "$log" || true)"
