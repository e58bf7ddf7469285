#!/bin/bash
# The checks CI runs after the README's test command (tools/run-tests.sh):
#   1. the engine tests under AddressSanitizer + UBSan               (build-asan/)
#   2. the engine tests under ThreadSanitizer, then one short play on a JACK dummy server
#      so that the mix thread runs under it too                     (build-tsan/)
#   3. every libFuzzer target for a while on its seed corpus        (build-fuzz/, clang)
# Prints each step's time. TAMBORIX_FUZZ_SECONDS sets the time per fuzz target (60).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fuzz_seconds=${TAMBORIX_FUZZ_SECONDS:-60}
jobs=$(nproc)

# Reports that come from outside our code are listed, with the reason, in tools/tsan.supp.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan.supp"

step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# A short play with the mix thread, in the thread sanitizer build the step before made.
tsan_device_test() {
  cmake --build build-tsan -j "$jobs" --target device_SoundOutput_test
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  local status=0
  tools/with-jack-dummy.sh build-tsan/jackd.log \
    ctest --test-dir build-tsan --output-on-failure -R '^SoundFixture\.ShortPlayWhileTheSongIsEdited$' || status=$?
  rm -rf "$XDG_RUNTIME_DIR"
  return "$status"
}

fuzz_build() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTAMBORIX_FUZZ=ON -DTAMBORIX_SANITIZE=address \
    -DTAMBORIX_BUILD_UI=OFF -DTAMBORIX_BUILD_TESTS=OFF -DTAMBORIX_BUILD_BENCH=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
}

# Seeds: the program's own files, hand-written RTF and generated WAV files of every format.
fuzz_seeds() {
  local seeds=build-fuzz/seeds
  rm -rf "$seeds"
  mkdir -p "$seeds/ReadLoopFile" "$seeds/ReadRtf" "$seeds/StyleConfig" "$seeds/Wave"
  cp data/Default/Default.txp "$seeds/ReadLoopFile/"
  cp fuzz/seeds/ReadRtf/* "$seeds/ReadRtf/"
  for style in data/Styles/*/; do cp "$style/config.txt" "$seeds/StyleConfig/$(basename "$style").txt"; done
  fuzz/make-wave-corpus.sh "$seeds/Wave"
}

fuzz_one() {
  local target=$1 name folder work status=0
  name=$(basename "$target" _fuzz)
  case $name in
    WaveFile | WaveFileOnDisk) folder=build-fuzz/seeds/Wave ;;
    *) folder=build-fuzz/seeds/$name ;;
  esac
  [ -d "$folder" ] || { echo "no seed corpus for $name: add one in tools/run-ci-checks.sh" >&2; return 1; }
  work=$(mktemp -d)
  mkdir -p build-fuzz/artifacts
  "$target" -max_total_time="$fuzz_seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$name-" "$work" "$folder" >"build-fuzz/$name.log" 2>&1 || status=$?
  rm -rf "$work"
  grep -E '^stat::(number_of_executed_units|new_units_added)' "build-fuzz/$name.log" | tr '\n' ' '
  echo
  if [ "$status" -ne 0 ]; then
    tail -n 60 "build-fuzz/$name.log" >&2
    return "$status"
  fi
}

total=$SECONDS
step "engine tests, AddressSanitizer + UBSan" tools/run-tests.sh --sanitize address
step "engine tests, ThreadSanitizer" tools/run-tests.sh --sanitize thread
step "mix thread on the JACK dummy server, ThreadSanitizer" tsan_device_test
step "fuzz targets: build" fuzz_build
step "fuzz targets: seeds" fuzz_seeds
for target in build-fuzz/fuzz/*_fuzz; do
  step "fuzz $(basename "$target") for ${fuzz_seconds} s" fuzz_one "$target"
done
echo "== all checks: $((SECONDS - total)) s"
