#pragma once
// One loop in memory and everything that plays it. The desktop window, the command-line
// tool and each test own one.

#include <memory>
#include <string>

#include "dsp/Mixer.h"
#include "engine/Render.h"
#include "devices/SoundOutput.h"
#include "dsp/DspPluginHost.h"
#include "devices/MidiIn.h"
#include "devices/MidiOut.h"
#include "base/DialogService.h"
#include "engine/EditCommands.h"
#include "base/HostLink.h"
#include "model/Playlist.h"
#include "engine/SampleLoader.h"
#include "engine/Sequencer.h"
#include "model/SongModel.h"

class TEngine {
 public:
  // A MIDI output may be handed in (tests record what is sent); otherwise the real one.
  TEngine(THostLink& host, TDialogService& dialogs, std::unique_ptr<TMidiOutput> midiOut = nullptr);
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;
  ~TEngine();

  TSong& Song() { return song_; }
  const TSong& Song() const { return song_; }
  TPlaylist& Playlist() { return playlist_; }
  const TPlaylist& Playlist() const { return playlist_; }
  TMixer& Mixer() { return mixer_; }
  TSoundOutput& Output() { return output_; }
  TSampleLoader& Samples() { return samples_; }
  TRenderer& Renderer() { return renderer_; }
  // "Render &WAV...": stops playback as the start button would, then renders the song when
  // "Loop patterns" is on, else the edited pattern.
  TRenderPlan RenderWav(const std::string& fileName);
  TSequencer& Sequencer() { return sequencer_; }
  TMidiOutput& MidiOut() { return *midiOut_; }
  TMidiInput& MidiIn() { return midiIn_; }
  THostLink& Host() { return host_; }
  TDialogService& Dialogs() { return dialogs_; }
  TEditCommands& Edit() { return edit_; }
  TDspHost& Plugin() { return plugin_; }

  // The application folder holds Samples/, Styles/, Plugins/, Default/ and Loops/.
  // It defaults to the running program's data folder (see base/DataFolders.h).
  const std::string& AppFolder() const { return appFolder_; }
  // Setting it also makes its Loops/ the loops folder.
  void SetAppFolder(const std::string& folder) {
    appFolder_ = folder;
    samples_.appFolder = folder;
    loopsFolder_ = folder + "/Loops";
  }
  // Where the untitled loop lives and the loop open dialog starts: Loops/ of the application
  // folder, or the user's own when the program is installed.
  const std::string& LoopsFolder() const { return loopsFolder_; }
  void SetLoopsFolder(const std::string& folder) { loopsFolder_ = folder; }

  // Opens the sound output as start-up does: the driver at `driverIndex` of the list
  // (the last entry, "-none-", opens nothing), the mix buffers, the output and the mix thread.
  void StartAudio(int driverIndex, int bufferFrames, int aheadFrames);

  // Loads the plugin library (Plugins/multi.so unless a path is given) and sets the plugin
  // box as start-up does from the stored setting. True when the output now runs through it.
  bool UsePlugin(bool checked, const std::string& libraryPath = {});

  // The song as the program starts: four channels, tempo 140, pattern 1, an empty playlist.
  void CreateInitialSong();

 private:
  THostLink& host_;
  TDialogService& dialogs_;
  std::string appFolder_;
  std::string loopsFolder_;
  TSong song_;
  TPlaylist playlist_{song_};
  TMixer mixer_{song_, playlist_};
  std::unique_ptr<TMidiOutput> midiOut_;
  TMidiInput midiIn_;
  TSequencer sequencer_;
  TSampleLoader samples_{song_, mixer_};
  TEditCommands edit_{song_, sequencer_};
  TDspHost plugin_{song_.Lock()};  // unloads after the output and the render have ended
  TRenderer renderer_{song_, playlist_, mixer_, host_};
  TSoundOutput output_{song_, mixer_, host_};  // first to go: it ends the mix thread
};
