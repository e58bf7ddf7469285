/*
 * Builds the engine's parts and runs the start-up steps that need several of them: locating the
 * data folders, placing the DSP plugin in the mixer, opening audio and starting a WAV render.
 */
#include "engine/Engine.h"

#include "base/DataFolders.h"

TEngine::TEngine(THostLink& host, TDialogService& dialogs, std::unique_ptr<TMidiOutput> midiOut)
    : host_(host),
      dialogs_(dialogs),
      midiOut_(midiOut ? std::move(midiOut) : std::make_unique<TMidiOutput>()),
      sequencer_(song_, playlist_, mixer_, *midiOut_, midiIn_, host_, dialogs_) {
  const TDataFolders folders = LocateDataFolders();
  SetAppFolder(folders.appFolder);
  // Replaces the Loops/ path that SetAppFolder just set with the located loops folder, so these
  // two lines must stay in this order.
  loopsFolder_ = folders.loopsFolder;
  mixer_.SetDspStage(&plugin_);
}

TEngine::~TEngine() = default;

bool TEngine::UsePlugin(bool checked, const std::string& libraryPath) {
  // An empty path falls back to the plugin library under the application folder.
  plugin_.LoadDspLibrary(libraryPath.empty() ? TDspHost::LibraryPath(appFolder_) : libraryPath);
  plugin_.PluginBoxClick(checked);
  return plugin_.Enabled();
}

void TEngine::CreateInitialSong() {
  song_.RemoveAllChannels();
  for (int i = 0; i < kMinChannels; ++i) song_.AddChannel();
  playlist_.Clear();
  song_.SetModified(false);
}

void TEngine::StartAudio(int driverIndex, int bufferFrames, int aheadFrames) {
  output_.EnumerateOutputDrivers(driverIndex);
  output_.OpenSelectedDriver();
  output_.SetAheadFrames(aheadFrames);
  output_.SetBufferLengthFrames(bufferFrames);
  output_.StartOutput();
  output_.StartMixThread();
}

TRenderPlan TEngine::RenderWav(const std::string& fileName) {
  if (sequencer_.StartButtonDown()) {
    sequencer_.SetStartButtonDown(false);
    // Clearing the flag and then clicking stops playback before the render clears the mixer's
    // voices.
    sequencer_.StartButtonClick(TSender::StartButton);
  }
  return renderer_.StartRender(fileName, sequencer_.LoopButtonDown());
}
