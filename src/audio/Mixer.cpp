/*
 * Resets the mixer under the song lock: its voices are dropped and the ahead clock restarts before
 * its first step.
 */
#include "audio/Mixer.h"

TMixer::TMixer(TSong& song, TPlaylist& playlist) : song_(song), playlist_(playlist) {}

void TMixer::ClearVoices() {
  TSongLock lock(song_.Lock());
  voiceCount_ = 0;
}

void TMixer::StartSequence(bool syncedToMidiInput) {
  TSongLock lock(song_.Lock());
  ClearVoices();
  clock_.step = -1;
  clock_.nextStepTime = syncedToMidiInput ? mixPosition_ - mixBlock_ : mixPosition_;
  clock_.playing = true;
}
