#!/bin/bash
# Runs a command with a private JACK server (dummy backend) of its own, stopped afterwards.
#   tools/with-jack-dummy.sh LOG COMMAND...    (the server's output goes to LOG)
set -euo pipefail
log=${1:?usage: with-jack-dummy.sh LOG COMMAND...}
shift
export JACK_DEFAULT_SERVER="tamborix-test-$$" JACK_NO_START_SERVER=1
if jack_lsp >/dev/null 2>&1; then
  echo "a JACK server named $JACK_DEFAULT_SERVER already answers" >&2; exit 1
fi
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 44100 -p 128 >"$log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 250); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.02
done
jack_lsp >/dev/null 2>&1 || { echo "the JACK dummy server did not start; see $log" >&2; exit 1; }
"$@"
