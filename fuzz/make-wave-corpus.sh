#!/bin/bash
# Writes small WAV files of every format the reader takes into the given folder, as seeds
# for WaveFile_fuzz.
set -euo pipefail
out=${1:?usage: make-wave-corpus.sh FOLDER}
mkdir -p "$out"
tone() { sox -q -n -r "$1" -c "$2" "${@:3}" synth 0.02 sine 300 sine 500; }
tone 44100 2 -e signed -b 16 "$out/pcm16.wav"
tone 22050 1 -e unsigned -b 8 "$out/pcm8.wav"
tone 48000 2 -e signed -b 24 "$out/pcm24.wav"
tone 96000 2 -e signed -b 32 "$out/pcm32.wav"
tone 44100 2 -e floating-point -b 32 "$out/float32.wav"
tone 32000 1 -e floating-point -b 64 "$out/float64.wav"
tone 8000 1 -e mu-law "$out/mulaw.wav"
tone 8000 2 -e a-law "$out/alaw.wav"
tone 11025 2 -e ima-adpcm "$out/ima.wav"
tone 22050 1 -e ms-adpcm "$out/msadpcm.wav"
tone 8000 1 -e gsm-full-rate "$out/gsm.wav"
tone 44100 6 -e signed -b 16 "$out/six.wav"
