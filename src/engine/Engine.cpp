#include "engine/Engine.h"

#include <filesystem>
#include <system_error>

namespace {

std::string RunningProgramFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : exe.parent_path().string();
}

}  // namespace

TEngine::TEngine(THostLink& host, TDialogService& dialogs, std::unique_ptr<TMidiOutput> midiOut)
    : host_(host),
      dialogs_(dialogs),
      appFolder_(RunningProgramFolder()),
      midiOut_(midiOut ? std::move(midiOut) : std::make_unique<TMidiOutput>()),
      sequencer_(song_, playlist_, mixer_, *midiOut_, midiIn_, host_, dialogs_) {
  samples_.appFolder = appFolder_;
  mixer_.SetDspStage(&plugin_);
}

TEngine::~TEngine() = default;

bool TEngine::UsePlugin(bool checked, const std::string& libraryPath) {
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
    sequencer_.StartButtonClick(TSender::StartButton);
  }
  return renderer_.StartRender(fileName, sequencer_.LoopButtonDown());
}
