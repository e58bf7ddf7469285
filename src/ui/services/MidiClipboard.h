#pragma once
// "E&xport pattern to clipboard" and "Export l&oop to clipboard": a Standard MIDI File
// image on the system clipboard, under the MIME types programs look for.
#include <QString>
#include <cstdint>
#include <vector>

class TEngine;

extern const char kMidiMimeType[];     // "audio/midi"
extern const char kOldMidiMimeType[];  // "audio/x-midi"

// Puts the image on the clipboard under both types, replacing what was there.
void PutMidiOnClipboard(const std::vector<uint8_t>& image);
// Builds the image of the whole song (the playlist) or of the edited pattern alone, as
// the MIDI file export does, and puts it on the clipboard. Returns the image.
std::vector<uint8_t> ExportMidiToClipboard(TEngine& engine, bool wholeSong);
