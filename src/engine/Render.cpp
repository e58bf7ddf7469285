#include "engine/Render.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "dsp/Mixer.h"
#include "base/AtomicFile.h"
#include "base/HostLink.h"

namespace {

constexpr int kDataSizeOffset = 42;
constexpr int kHeaderBytes = 46;

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> WaveHeader() {
  std::vector<uint8_t> header(kHeaderBytes, 0);
  std::memcpy(header.data(), "RIFF", 4);
  std::memcpy(header.data() + 8, "WAVEfmt ", 8);
  Put32(header.data() + 16, 18);
  const uint8_t format[18] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
  std::memcpy(header.data() + 20, format, sizeof format);
  std::memcpy(header.data() + 38, "data", 4);
  return header;
}

// "LIST" + size + "INFO" + the three texts; each sub-chunk's size is its text and the
// terminating zero, with a pad byte after an odd size.
std::vector<uint8_t> InfoList(const std::string& title) {
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F', 'O'};
  const std::pair<const char*, std::string> texts[] = {
      {"ICMT", "Rendered with Tamborix"}, {"INAM", title}, {"ISFT", "Tamborix " TAMBORIX_VERSION_TEXT}};
  for (const auto& [id, text] : texts) {
    const auto size = static_cast<uint32_t>(text.size() + 1);
    list.insert(list.end(), id, id + 4);
    uint8_t sizeBytes[4];
    Put32(sizeBytes, size);
    list.insert(list.end(), sizeBytes, sizeBytes + 4);
    list.insert(list.end(), text.begin(), text.end());
    list.push_back(0);
    if (size % 2 == 1) list.push_back(0);
  }
  Put32(list.data() + 4, static_cast<uint32_t>(list.size() - 8));
  return list;
}

}  // namespace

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
  plan.lengthMs = static_cast<int64_t>(plan.positions) * 240000 / plan.tempo;
  plan.gaugeMaximum = static_cast<int>(MsToFrames(plan.lengthMs) / mixer_.MixBlock());
  return plan;
}

TRenderPlan TRenderer::StartRender(const std::string& fileName, bool wholeSong) {
  Wait();
  {
    TSongLock lock(song_.Lock());
    mixer_.ClearVoices();
    mixer_.ResetMasterFilter();
  }
  const TRenderPlan plan = PlanRender(wholeSong);
  cancel_ = false;
  running_ = true;
  framesWritten_ = 0;
  thread_ = std::thread(&TRenderer::RenderLoop, this, fileName, wholeSong, plan.positions);
  return plan;
}

void TRenderer::RenderLoop(std::string fileName, bool wholeSong, int positions) {
  TAtomicFile file;
  bool ok = file.Open(fileName) && file.Write(WaveHeader().data(), kHeaderBytes);
  {
    TAudioPause pause(song_);
    TMixClock& clock = mixer_.Clock();
    const int64_t stepLength = song_.StepLength();
    const int block = mixer_.MixBlock();
    std::vector<int16_t> buffer(static_cast<size_t>(block) * 2);
    mixer_.ClearVoices();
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
    clock.endSongPosition = positions - 1;
    int gauge = 0;
    while (ok && mixer_.MixPosition() < end && !cancel_) {
      mixer_.RenderAhead();
      if (remainder == RemainderLeave && mixer_.MixPosition() >= end) {
        clock.playing = false;
        for (int v = 0; v < mixer_.VoiceCount(); ++v) {
          const TVoice& voice = mixer_.Voice(v);
          const int64_t sampleEnd = voice.start + voice.sample->frames;
          if (voice.start < end && end < sampleEnd) end = sampleEnd;
        }
      }
      int bytes = block * 4;
      if (mixer_.MixPosition() > end) bytes -= static_cast<int>(mixer_.MixPosition() - end) * 4;
      mixer_.MixOut(mixer_.Accumulator(), buffer.data(), 0, bytes);
      ok = file.Write(buffer.data(), static_cast<size_t>(bytes));
      framesWritten_ += bytes / 4;
      ++gauge;
      if (onProgress) {
        const int position = clock.playing ? clock.songPosition + 1 : 0;
        host_.RunOnUiThread([&] { onProgress(gauge, position, positions); });
      }
    }
    clock.endSongPosition = std::numeric_limits<int>::max();
    clock.playing = false;
    mixer_.ClearVoices();
    mixer_.ClearAccumulator();
  }
  if (ok) {
    const auto dataBytes = static_cast<uint32_t>(file.Position() - kHeaderBytes);
    uint8_t size[4];
    Put32(size, dataBytes);
    const std::vector<uint8_t> list = InfoList(title);
    ok = file.WriteAt(kDataSizeOffset, size, 4) && file.Write(list.data(), list.size());
    Put32(size, static_cast<uint32_t>(file.Position() - 8));
    ok = ok && file.WriteAt(4, size, 4) && file.Commit();
  }
  const std::string error = ok ? std::string() : "Error while writing the WAV file.\n" + file.Error();
  if (!ok) file.Abandon();
  running_ = false;
  if (onFinished) host_.RunOnUiThread([&] { onFinished(ok, error); });
}
