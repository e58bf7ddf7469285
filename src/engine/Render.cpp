/*
 * Renders song positions, or the edited pattern, to a file on a worker thread. StartRender waits
 * out any earlier render, clears the mixer, plans the length and starts RenderLoop. RenderLoop
 * drives the playback mixer's clock block by block inside an audio pause and hands each block to
 * the audio writer. Cancel sets a flag that the loop checks once per block, the atomics are what
 * other threads read while it runs, and onProgress and onFinished reach the user-interface thread
 * through the host link.
 */
#include "engine/Render.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "dsp/Mixer.h"
#include "base/HostLink.h"


TRenderer::TRenderer(TSong& song, TPlaylist& playlist, TMixer& mixer, THostLink& host)
    : song_(song), playlist_(playlist), mixer_(mixer), host_(host) {}

TRenderer::~TRenderer() {
  Cancel();
  Wait();
}

void TRenderer::Wait() {
  if (thread_.joinable()) thread_.join();
}

TRenderPlan TRenderer::PlanRender(bool wholeSong) const {
  TRenderPlan plan;
  plan.positions = wholeSong ? playlist_.SongLength() + 1 : 1;
  plan.tempo = song_.Tempo();
  // Integer division truncates: 2 positions at tempo 140 give 480000 / 140 = 3428 ms.
  plan.lengthMs = static_cast<int64_t>(plan.positions) * 240000 / plan.tempo;
  // One gauge step per mixed block, matching the loop's ++gauge.
  plan.gaugeMaximum = static_cast<int>(MsToFrames(plan.lengthMs) / mixer_.MixBlock());
  return plan;
}

TRenderPlan TRenderer::StartRender(const std::string& fileName, bool wholeSong) {
  // Joining first is required because assigning to a joinable std::thread terminates the program,
  // so a second render blocks until the first ends.
  Wait();
  {
    TSongLock lock(song_.Lock());
    mixer_.ClearVoices();
    mixer_.ResetMasterFilter();
  }
  const TRenderPlan plan = PlanRender(wholeSong);
  // The flags are reset before the thread exists, so the new render never sees the previous one's
  // cancel.
  cancel_ = false;
  cancelled_ = false;
  running_ = true;
  framesWritten_ = 0;
  thread_ = std::thread(&TRenderer::RenderLoop, this, fileName, wholeSong, plan.positions);
  return plan;
}

void TRenderer::RenderLoop(std::string fileName, bool wholeSong, int positions) {
  TAudioWriter writer;
  const int64_t stepLength = song_.StepLength();
  // Cut and wrap end where the last position ends; leave runs until its voices have ended.
  const int64_t knownFrames = remainder == RemainderLeave ? -1 : positions * 16 * stepLength;
  const TAudioTags tags{title, "Rendered with Tamborix", "Tamborix " TAMBORIX_VERSION_TEXT};
  bool ok = writer.Open(fileName, format, rate, tags, knownFrames);
  {
    TAudioPause pause(song_);
    TMixClock& clock = mixer_.Clock();
    const int block = mixer_.MixBlock();
    std::vector<int16_t> buffer(static_cast<size_t>(block) * 2);
    std::vector<int32_t> wide(writer.TakesInt16() ? 0 : static_cast<size_t>(block) * 2);
    mixer_.ClearVoices();
    mixer_.SetSoloSample(soloSample);
    // Mixing starts one pattern in and end lies one pattern past the last position, so cut and
    // wrap write exactly the knownFrames promised; the first pattern's span is left for the wrap
    // pre-roll.
    mixer_.SetMixPosition(16 * stepLength);
    int64_t end = positions * 16 * stepLength + 16 * stepLength;
    const int edited = song_.EditedPattern();
    auto patternsAt = [&](int position) {
      if (wholeSong)
        clock.currentPattern = playlist_.PatternsAtPosition(position, clock.patterns);
      else {
        clock.patterns.Assign({edited});
        clock.currentPattern = edited;
      }
    };
    if (remainder == RemainderWrap) {
      // Pre-roll: the last pattern once more, before the file begins. Only what still
      // sounds at the start survives, and plays at the start of the file.
      clock.nextStepTime = 0;
      patternsAt(positions - 1);
      for (int s = 0; s < kStepsPerPattern; ++s) {
        clock.step = s;
        for (int i = clock.patterns.Count() - 1; i >= 0; --i) {
          clock.currentPattern = clock.patterns[i];
          mixer_.ScheduleStep();
        }
        clock.nextStepTime += stepLength;
      }
    }
    clock.nextStepTime = mixer_.MixPosition();
    clock.step = -1;
    clock.songPosition = 0;
    patternsAt(0);
    clock.playing = true;
    // Playback proper begins at the mix position from song position 0 and stops after position
    // positions - 1.
    clock.endSongPosition = positions - 1;
    int gauge = 0;
    while (ok && mixer_.MixPosition() < end && !cancel_) {
      mixer_.RenderAhead();
      // In leave mode, once end is reached no new steps play, and end moves to the latest end of
      // any voice that started before end and still sounds past it.
      if (remainder == RemainderLeave && mixer_.MixPosition() >= end) {
        clock.playing = false;
        for (int v = 0; v < mixer_.VoiceCount(); ++v) {
          const TVoice& voice = mixer_.Voice(v);
          const int64_t sampleEnd = voice.start + voice.sample->frames;
          if (voice.start < end && end < sampleEnd) end = sampleEnd;
        }
      }
      int bytes = block * 4;
      // Frames are 4 bytes of stereo 16-bit; if a 512-frame block overshoots end by 100 frames,
      // 412 frames are written.
      if (mixer_.MixPosition() > end) bytes -= static_cast<int>(mixer_.MixPosition() - end) * 4;
      const int frames = bytes / 4;
      if (writer.TakesInt16()) {
        // Straight into the file's buffer.
        int16_t* room = writer.Int16Room(frames);
        ok = room != nullptr;
        if (ok) {
          mixer_.MixOut(mixer_.Accumulator(), room, 0, bytes);
          writer.Int16Written(frames);
        }
      } else {
        mixer_.MixOut(mixer_.Accumulator(), buffer.data(), 0, bytes, wide.data());
        ok = writer.WriteWide(wide.data(), frames);
      }
      framesWritten_ += frames;
      ++gauge;
      if (onProgress) {
        const int position = clock.playing ? clock.songPosition + 1 : 0;
        // The lambda captures locals by reference, which holds only because the render thread
        // waits for the callback.
        host_.RunOnUiThread([&] { onProgress(gauge, position, positions); });
      }
    }
    // The clock and mixer are reset inside the pause, before audio resumes.
    clock.endSongPosition = std::numeric_limits<int>::max();
    clock.playing = false;
    mixer_.SetSoloSample(nullptr);
    mixer_.ClearVoices();
    mixer_.ClearAccumulator();
  }
  // A cancelled render leaves no file (an older one of that name stays as it was); a
  // stream has had its header already and is completed to the length it promised.
  const bool dropped = cancel_ && !writer.IsStream();
  cancelled_ = cancel_.load();
  if (dropped)
    writer.Abandon();
  else
    ok = ok && writer.Finish();
  const std::string kind = format == TAudioFormat::Flac ? "FLAC" : format == TAudioFormat::Ogg ? "Ogg" : "WAV";
  const std::string error = ok ? std::string() : "Error while writing the " + kind + " file.\n" + writer.Error();
  if (!ok && !dropped) writer.Abandon();
  // running_ is cleared before onFinished is queued.
  running_ = false;
  if (onFinished) host_.RunOnUiThread([&] { onFinished(ok, error); });
}
