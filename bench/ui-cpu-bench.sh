#!/bin/bash
# The user-interface thread's CPU share while the main window plays the demo with the
# scope on, through a JACK server with the dummy backend (no sound card needed).
#   bench/ui-cpu-bench.sh [build folder] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
cmake --build "$build" --target UiThreadCpu_uitiming tamborix_data >/dev/null
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export JACK_DEFAULT_SERVER="tamborix-bench-$$" JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 44100 -p 256 >"$runtime/jackd.log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 1 250); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.02
done
"$build/bench/UiThreadCpu_uitiming" "$seconds"
