#!/bin/bash
# Runs a command with a private JACK server (dummy backend) of its own, stopped afterwards.
#   tools/with-jack-dummy.sh LOG COMMAND...    (the server's output goes to LOG)
set -euo pipefail
log=${1:?usage: with-jack-dummy.sh LOG COMMAND...}
shift
. "$(dirname "$0")/jack-dummy.sh"
jack_pid=""
trap '[ -z "$jack_pid" ] || { kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; }' EXIT
start_jack_dummy "$log"
"$@"
