# Starts a private JACK server with the dummy backend; sourced by the test scripts.
#   start_jack_dummy LOG    sets JACK_DEFAULT_SERVER and jack_pid; the caller stops it.

jack_answers() { timeout 5 jack_lsp >/dev/null 2>&1; }

wait_for_jack() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    jack_answers && return 0
    kill -0 "$jack_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

start_jack_dummy() {
  local log=$1
  export JACK_DEFAULT_SERVER="tamborix-test-$$" JACK_NO_START_SERVER=1
  if jack_answers; then
    echo "a JACK server named $JACK_DEFAULT_SERVER already answers" >&2; return 1
  fi
  local attempt
  for attempt in 1 2; do
    jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 44100 -p 128 >"$log" 2>&1 &
    jack_pid=$!
    wait_for_jack && return 0
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    # Servers that were killed outright leave their entries in JACK's shared registry, and
    # a full registry refuses every new server. With no server running, the entries are stale.
    if [ $attempt = 1 ] && grep -q "Too many servers already active" "$log" && ! pgrep -x jackd >/dev/null; then
      echo "removing the stale JACK registry left by servers that were killed" >&2
      rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]* /dev/shm/jack_db-* /dev/shm/jack_sem.*
      continue
    fi
    break
  done
  echo "the JACK dummy server did not start; see $log" >&2
  return 1
}
