#!/bin/sh
# Builds Tamborix and starts it from the application folder in the build tree: the
# desktop program, which opens with the demo loop, when there is a display; otherwise
# the demo plays from the terminal. Arguments go to whichever program runs.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
# The two programs and what the application folder holds beside them: data and the DSP plugin.
cmake --build build -j "$(nproc)" --target tamborix tamborix-cli tamborix_data multi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/tamborix "$@"
fi
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set); playing the demo loop here instead, Ctrl-C stops it."
exec build/app/tamborix-cli play "$@" build/app/Default/Default.txp
