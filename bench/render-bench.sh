#!/bin/bash
# Times a whole tamborix-cli process rendering 512 bars of a four-channel song at 140 BPM
# (877.7 s of audio) with --remainder cut, over several runs.
#   bench/render-bench.sh [build folder] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
cmake --build "$build" --target tamborix-cli make_render_loop >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_render_loop" "$work"
cli="$build/app/tamborix-cli render --remainder cut $work/song.txp $work/out.wav"
$cli  # warm the caches once
seconds=$(soxi -D "$work/out.wav")
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  $cli
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc -l)")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v audio="$seconds" '
  { t[NR] = $1 }
  END {
    median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "audio %.1f s; %d runs: min %.3f s, median %.3f s, max %.3f s\n", audio, NR, t[1], median, t[NR]
    printf "speed: %.0f x real time (median), %.0f x (best)\n", audio / median, audio / t[1]
  }'
