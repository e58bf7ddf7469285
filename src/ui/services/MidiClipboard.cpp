/*
 * Puts a Standard MIDI File image on the system clipboard. The export is built while the song lock
 * is held, from the engine's song, playlist, edited pattern and sequencer settings. The bytes are
 * then offered through a QMimeData under both MIDI types.
 */
#include "ui/services/MidiClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "engine/Engine.h"
#include "formats/MidiFile.h"

const char kMidiMimeType[] = "audio/midi";
const char kOldMidiMimeType[] = "audio/x-midi";

void PutMidiOnClipboard(const std::vector<uint8_t>& image) {
  const QByteArray bytes(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
  auto* data = new QMimeData;
  data->setData(kMidiMimeType, bytes);
  data->setData(kOldMidiMimeType, bytes);
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
}

std::vector<uint8_t> ExportMidiToClipboard(TEngine& engine, bool wholeSong) {
  std::vector<uint8_t> image;
  {
    // The lock lives only in this block, so the song is released before the clipboard is touched.
    TSongLock lock(engine.Song().Lock());
    image = BuildMidiExport(engine.Song(), engine.Playlist(), wholeSong, engine.Song().EditedPattern(),
                            engine.Sequencer().BankSelectMethod(), engine.Sequencer().Random());
  }
  PutMidiOnClipboard(image);
  return image;
}
