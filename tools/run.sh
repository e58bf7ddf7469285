#!/bin/sh
# Builds Tamborix and starts it from the application folder in the build tree.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
# Until the main window arrives, the program plays the demo loop from the terminal.
exec build/app/tamborix-cli play "$@" build/app/Default/Default.txp
