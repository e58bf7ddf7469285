#!/bin/bash
# Builds Tamborix and runs every test: engine, ui (offscreen Qt) and device (a JACK
# server with the dummy backend, started here and stopped on exit).
#
#   tools/run-tests.sh                      everything, in build/
#   tools/run-tests.sh --sanitize address   engine tests under ASan+UBSan, in build-asan/
#   tools/run-tests.sh --sanitize thread    engine tests under TSan, in build-tsan/
#   tools/run-tests.sh -- -R Playlist       extra arguments go to ctest
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

sanitize=""
if [ "${1:-}" = "--sanitize" ]; then sanitize=$2; shift 2; fi
[ "${1:-}" = "--" ] && shift

tools/install-deps.sh

build=build
ctest_args=()
cmake_args=(-G Ninja -DTAMBORIX_BUILD_TESTS=ON)
case "$sanitize" in
  "") ;;
  address) build=build-asan; cmake_args+=(-DTAMBORIX_SANITIZE=address -DTAMBORIX_BUILD_UI=OFF -DTAMBORIX_BUILD_BENCH=OFF); ctest_args+=(-L engine) ;;
  thread) build=build-tsan; cmake_args+=(-DTAMBORIX_SANITIZE=thread -DTAMBORIX_BUILD_UI=OFF -DTAMBORIX_BUILD_BENCH=OFF); ctest_args+=(-L engine) ;;
  *) echo "unknown sanitizer: $sanitize" >&2; exit 2 ;;
esac

cmake -S . -B "$build" "${cmake_args[@]}"
cmake --build "$build" -j "$(nproc)"

# Qt tests: offscreen platform and a private runtime folder.
export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

jack_pid=""
cleanup() {
  if [ -n "$jack_pid" ]; then kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; fi
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

if [ -z "$sanitize" ]; then
  export JACK_DEFAULT_SERVER="tamborix-test-$$" JACK_NO_START_SERVER=1
  if jack_lsp >/dev/null 2>&1; then
    echo "a JACK server named $JACK_DEFAULT_SERVER already answers" >&2; exit 1
  fi
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 44100 -p 128 >"$build/jackd.log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 1 250); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.02
  done
  jack_lsp >/dev/null 2>&1 || { echo "the JACK dummy server did not start; see $build/jackd.log" >&2; exit 1; }
fi

# Device tests share the JACK server and time what they hear: they run one at a time,
# after all the others, never beside them.
status=0
ctest --test-dir "$build" --output-on-failure -j 2 -LE device "${ctest_args[@]}" "$@" || status=$?
if [ -z "$sanitize" ]; then
  ctest --test-dir "$build" --output-on-failure -j 1 -L device "$@" || status=$?
fi
exit "$status"
