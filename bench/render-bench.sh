#!/bin/bash
# Times a whole tamborix-cli process rendering 512 bars of a four-channel song at 140 BPM
# (877.7 s of audio) with --remainder cut, side by side with write_floor, which writes and
# flushes the same number of bytes in 1 MiB pieces and makes no sound: the render's floor.
# Runs alternate, so both see the same machine.
#   bench/render-bench.sh [build folder] [runs] [another tamborix-cli to compare]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
other=${3:-}
cmake --build "$build" --target tamborix-cli make_render_loop write_floor >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_render_loop" "$work"
render="$build/app/tamborix-cli render --remainder cut $work/song.txp $work/out.wav"
$render  # warm the caches once
seconds=$(soxi -D "$work/out.wav")
bytes=$(stat -c %s "$work/out.wav")
floor="$build/bench/write_floor $bytes $work/floor.raw"
declare -A commands=([render]="$render" [floor]="$floor")
names=(render floor)
if [ -n "$other" ]; then
  commands[other]="$other render --remainder cut $work/song.txp $work/other.wav"
  names+=(other)
fi
for _ in $(seq "$runs"); do
  for name in "${names[@]}"; do
    rm -f "$work/out.wav" "$work/floor.raw" "$work/other.wav"
    sync
    /usr/bin/time -a -o "$work/$name.times" -f "%e %U %S" ${commands[$name]}
  done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf 'audio %.1f s, %d bytes; %d runs each, medians:\n' "$seconds" "$bytes" "$runs"
for name in "${names[@]}"; do
  wall=$(cut -d' ' -f1 "$work/$name.times" | median)
  user=$(cut -d' ' -f2 "$work/$name.times" | median)
  sys=$(cut -d' ' -f3 "$work/$name.times" | median)
  best=$(cut -d' ' -f1 "$work/$name.times" | sort -n | head -1)
  printf '  %-6s wall %.3f s (best %.3f), user %.3f s, sys %.3f s\n' "$name" "$wall" "$best" "$user" "$sys"
  echo "$wall" >"$work/$name.median"
done
awk -v r="$(cat "$work/render.median")" -v f="$(cat "$work/floor.median")" -v audio="$seconds" \
  'BEGIN { printf "render / floor wall: %.2f (target <= 1.3); %.0f x real time\n", r / f, audio / r }'
if [ -n "$other" ]; then
  awk -v r="$(cat "$work/other.median")" -v f="$(cat "$work/floor.median")" \
    'BEGIN { printf "other / floor wall: %.2f\n", r / f }'
fi
