#!/bin/bash
# Builds Tamborix and runs every test: engine, ui (offscreen Qt), gui (the real program on
# an Xvfb server started here, driven with xdotool) and device (a JACK server with the
# dummy backend, started here). Both servers are stopped on exit. The gui and device
# tests run last, one at a time, so that nothing else competes with them.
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
cmake_args=(-G Ninja -DTAMBORIX_BUILD_TESTS=ON)
case "$sanitize" in
  "") ;;
  address) build=build-asan; cmake_args+=(-DTAMBORIX_SANITIZE=address -DTAMBORIX_BUILD_UI=OFF -DTAMBORIX_BUILD_BENCH=OFF) ;;
  thread) build=build-tsan; cmake_args+=(-DTAMBORIX_SANITIZE=thread -DTAMBORIX_BUILD_UI=OFF -DTAMBORIX_BUILD_BENCH=OFF) ;;
  *) echo "unknown sanitizer: $sanitize" >&2; exit 2 ;;
esac

cmake -S . -B "$build" "${cmake_args[@]}"
cmake --build "$build" -j "$(nproc)"

# Qt tests: offscreen platform and a private runtime folder. Only the gui phase sees an X server.
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
# Settings the tests write (the program's, Qt's file dialog state) stay out of the user's.
export XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config"
mkdir -p "$XDG_CONFIG_HOME"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

jack_pid=""
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$jack_pid" ]; then kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; fi
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

if [ -n "$sanitize" ]; then
  ctest --test-dir "$build" --output-on-failure -j 2 -L engine "$@"
  exit $?
fi

. "$(dirname "$0")/jack-dummy.sh"
start_jack_dummy "$build/jackd.log" || exit 1

# The X server picks a free display number itself and writes it once it accepts clients.
display_file="$XDG_RUNTIME_DIR/xvfb-display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -wr 3>"$display_file" >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
gui_display=""
xvfb_answers=""
for _ in $(seq 1 250); do
  if [ -s "$display_file" ]; then
    gui_display=":$(head -n 1 "$display_file")"
    DISPLAY=$gui_display xdpyinfo >/dev/null 2>&1 && { xvfb_answers=yes; break; }
  fi
  sleep 0.02
done
[ -n "$xvfb_answers" ] || { echo "the Xvfb server did not start; see $build/xvfb.log" >&2; exit 1; }

# Device tests share the JACK server and time what they hear: they run one at a time,
# after all the others, never beside the gui tests.
status=0
ctest --test-dir "$build" --output-on-failure -j 2 -LE '^(gui|device)$' "$@" || status=1
DISPLAY=$gui_display TAMBORIX_GUI_DISPLAY=$gui_display QT_QPA_PLATFORM=xcb \
  ctest --test-dir "$build" --output-on-failure -L '^gui$' "$@" || status=1
ctest --test-dir "$build" --output-on-failure -j 1 -L '^device$' "$@" || status=1
exit $status
