#pragma once
// The DSP plugin host: one plugin library, one module of it, run over the mixer's
// finished 16-bit output in slices of at most 576 frames.
#include <atomic>
#include <cstdint>
#include <string>

#include "dsp/DspPluginApi.h"
#include "dsp/Mixer.h"
#include "base/SongLock.h"

constexpr int kDspSliceFrames = 576;

class TDspHost : public TDspStage {
 public:
  explicit TDspHost(TSongMutex& songLock) : songLock_(songLock) {}
  ~TDspHost() override { UnloadDspLibrary(); }
  TDspHost(const TDspHost&) = delete;
  TDspHost& operator=(const TDspHost&) = delete;

  // Plugins/multi.so under the application folder.
  static std::string LibraryPath(const std::string& appFolder);

  // Every failure (no library, no entry point, no header) leaves no library loaded and
  // says nothing: processing simply stays off.
  void LoadDspLibrary(const std::string& path);
  void UnloadDspLibrary();
  // Quits the module if it was running; processing goes off. Takes the song lock.
  void DropModule();
  void SelectModule(int index);
  // 0 when the module initialised; anything else (1 without a usable module) leaves it off.
  int32_t InitModule(void* parentWindow);

  // The "Enable multiple DSP plugin" box: every click quits the running module; checking
  // selects module 0 again and starts it.
  void PluginBoxClick(bool checked, void* applicationWindow = nullptr);
  bool PluginBoxChecked() const { return checked_; }

  bool LibraryLoaded() const { return library_ != nullptr; }
  bool HasHeader() const { return header_ != nullptr; }
  bool HasModule() const { return module_ != nullptr; }

  // The mixer's output path, with the song lock held.
  bool Enabled() const override { return enabled_.load(std::memory_order_relaxed); }
  void ProcessRegion(int16_t* frames, int frameCount) override;

 private:
  TSongMutex& songLock_;
  void* library_ = nullptr;
  TDspHeader* header_ = nullptr;
  TDspModule* module_ = nullptr;  // written under the song lock
  std::atomic<bool> enabled_{false};
  bool checked_ = false;
};
