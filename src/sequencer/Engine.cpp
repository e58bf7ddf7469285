/*
 * Ties the engine to its host and dialog service, and rebuilds the starting song.
 */
#include "sequencer/Engine.h"

TEngine::TEngine(THostLink& host, TDialogService& dialogs) : host_(host), dialogs_(dialogs) {}

TEngine::~TEngine() = default;

void TEngine::CreateInitialSong() {
  song_.RemoveAllChannels();
  for (int i = 0; i < kMinChannels; ++i) song_.AddChannel();
  playlist_.Clear();
  // Cleared after the channels and playlist are rebuilt, so the fresh song starts unmodified.
  song_.SetModified(false);
}
