/*
 * Loads one plugin library with dlopen, reads its header through the exported entry point, and
 * runs one module of it over the mixer's 16-bit output. Loading a library unloads any earlier one,
 * and selecting a module drops the running one. PluginBoxClick selects module 0, then initialises
 * and configures it without the song lock, and turns processing on under the lock. ProcessRegion
 * works only while processing is on, handing the module slices of at most kDspSliceFrames frames.
 */
#include "dsp/DspPluginHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>

// Libraries are built against this layout; keep it from drifting.
static_assert(offsetof(TDspModule, parentWindow) == 8 && offsetof(TDspModule, sampleRate) == 24 &&
              offsetof(TDspModule, frames) == 32 && offsetof(TDspModule, init) == 40 &&
              offsetof(TDspModule, process) == 56 && offsetof(TDspModule, quit) == 80);
static_assert(offsetof(TDspHeader, getModule) == 16);

std::string TDspHost::LibraryPath(const std::string& appFolder) { return appFolder + "/Plugins/multi.so"; }

void TDspHost::LoadDspLibrary(const std::string& path) {
  UnloadDspLibrary();
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) return;
  auto entry = reinterpret_cast<TDspGetHeader>(dlsym(library_, DSP_PLUGIN_ENTRY_POINT));
  if (!entry) {
    UnloadDspLibrary();
    return;
  }
  header_ = entry();
  if (!header_) UnloadDspLibrary();
}

void TDspHost::UnloadDspLibrary() {
  // The module's quit function lives in the library, so the module is dropped before dlclose.
  DropModule();
  if (library_) dlclose(library_);
  library_ = nullptr;
  header_ = nullptr;
}

void TDspHost::DropModule() {
  TSongLock lock(songLock_);
  if (!module_) return;
  // Only an enabled module has been initialised, so only it gets quit; a module that was selected
  // but never enabled is just forgotten.
  if (enabled_.load(std::memory_order_relaxed)) {
    if (module_->quit) module_->quit(module_);
    enabled_.store(false, std::memory_order_relaxed);
  }
  module_ = nullptr;
}

void TDspHost::SelectModule(int index) {
  TSongLock lock(songLock_);
  DropModule();
  if (header_ && header_->getModule) module_ = header_->getModule(index);
}

int32_t TDspHost::InitModule(void* parentWindow) {
  // A module that cannot start or cannot process counts as none.
  if (!module_ || !module_->init || !module_->process) return 1;
  module_->parentWindow = parentWindow;
  module_->instance = library_;
  module_->sampleRate = kFrameRate;
  module_->channels = 2;
  module_->frames = kDspSliceFrames;
  return module_->init(module_);
}

void TDspHost::PluginBoxClick(bool checked, void* applicationWindow) {
  checked_ = checked;
  SelectModule(0);
  // Initialisation and the configuration call run without the lock while processing is off.
  if (!module_ || !checked || InitModule(applicationWindow) != 0) return;
  if (module_->config) module_->config(module_);
  TSongLock lock(songLock_);
  // Set under the lock, so the mix path, which reads it with the lock held, never sees a module
  // halfway through starting.
  enabled_.store(true, std::memory_order_relaxed);
}

void TDspHost::ProcessRegion(int16_t* frames, int frameCount) {
  TDspModule* module = module_;
  if (!Enabled() || !module) return;
  int64_t done = 0;
  while (done < frameCount) {
    const int slice = static_cast<int>(std::min<int64_t>(kDspSliceFrames, frameCount - done));
    module->frames = slice;
    // Two int16 values per stereo frame, so frame done starts at sample 2 * done; 1000 frames go
    // as 576 then 424.
    module->process(module, frames + 2 * done);
    // A library that claims no frames would hold the mix thread here for ever.
    done += module->frames > 0 ? module->frames : slice;
  }
}
