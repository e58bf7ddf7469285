#pragma once
// Rendering a loop to a sound file, faster than real time, with the playback mixer. The
// render runs on a thread of its own inside an audio pause.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "formats/AudioWriter.h"

class TSong;
class TPlaylist;
class TMixer;
class THostLink;
struct TSampleData;

enum TRenderRemainder : int { RemainderCut = 0, RemainderLeave = 1, RemainderWrap = 2 };

struct TRenderPlan {
  int positions = 1;       // P: song positions rendered
  int tempo = 140;
  int64_t lengthMs = 0;    // P x 240000 / tempo
  int gaugeMaximum = 0;
};

class TRenderer {
 public:
  TRenderer(TSong& song, TPlaylist& playlist, TMixer& mixer, THostLink& host);
  ~TRenderer();  // cancels and waits for a render in progress
  TRenderer(const TRenderer&) = delete;
  TRenderer& operator=(const TRenderer&) = delete;

  int remainder = RemainderWrap;
  std::string title;  // written as INAM (or the title comment)
  TAudioFormat format = TAudioFormat::Wav16;
  int rate = 44100;
  // Renders one channel's sound alone (its sample's voices), the others silent: a stem.
  const TSampleData* soloSample = nullptr;
  // Run on the user-interface thread through the host link, the render thread waiting.
  // The song position being rendered counts from 1; it is 0 once the loop has ended and
  // only the remainder is written.
  std::function<void(int gaugePosition, int songPosition, int positions)> onProgress;
  // When the file is complete (or failed: error holds the reason). A cancelled render
  // finishes with ok and no file, unless it went to a stream.
  std::function<void(bool ok, const std::string& error)> onFinished;

  // What a render of the song (or the edited pattern) would be, at the current tempo.
  TRenderPlan PlanRender(bool wholeSong) const;
  // Plans and starts the render of the song (or the edited pattern) into fileName.
  // The caller has stopped playback first.
  TRenderPlan StartRender(const std::string& fileName, bool wholeSong);
  void Cancel() { cancel_ = true; }
  bool Running() const { return running_; }
  // The last render ended on Cancel().
  bool Cancelled() const { return cancelled_; }
  void Wait();
  int64_t FramesWritten() const { return framesWritten_; }

 private:
  void RenderLoop(std::string fileName, bool wholeSong, int positions);

  TSong& song_;
  TPlaylist& playlist_;
  TMixer& mixer_;
  THostLink& host_;
  std::thread thread_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<int64_t> framesWritten_{0};
};
