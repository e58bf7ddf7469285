#!/usr/bin/env python3
"""Reads a Standard MIDI File with mido and prints one line per message: the absolute
tick, then the message as mido sees it. Used by the tests as an independent reader."""
import sys

import mido

midi = mido.MidiFile(sys.argv[1])
print(f"type={midi.type} tracks={len(midi.tracks)} ticks={midi.ticks_per_beat}")
for track in midi.tracks:
    tick = 0
    for message in track:
        tick += message.time
        print(tick, message.copy(time=0))
