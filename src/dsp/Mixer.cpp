/*
 * Sums voices into a 32-bit stereo accumulator and turns it into 16-bit output. RenderAhead, under
 * the song lock, advances the sample-position clock step by step and lets ScheduleStep and
 * TriggerChannel start voices from the pool. It then lists this block's voices in order_ and hands
 * them to MixVoices, which adds unfiltered voices through the integer path and runs filtered ones
 * in groups through the filter kernel. MixOut later takes a run of the accumulator through the
 * master filter, the meters, the optional plugin and the conversion, then zeroes it for the next
 * sums. The free functions hold the exact arithmetic both paths share, with vector versions picked
 * by a processor check.
 */
#include "dsp/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <immintrin.h>

#include "model/StepRules.h"

// ------------------------------------------------------------------ arithmetic

void ResampleHold(const uint32_t* source, uint32_t* destination, int64_t h, int count, int64_t o, int64_t l) {
  // Nothing to read or nothing to fill. Otherwise q starts at floor(h * o / l), the source frame
  // under output frame o, with the product taken in 64 unsigned bits.
  if (h <= 0 || l <= 0) return;
  const uint64_t product = static_cast<uint64_t>(h) * static_cast<uint64_t>(o);
  int64_t q = static_cast<int64_t>(product / static_cast<uint64_t>(l));
  // The error starts at twice (remainder - l) and grows by h per output frame; each time it
  // reaches zero the source frame steps on and l is taken back. Example: h = 2, l = 4, o = 0 gives
  // q = 0 and e = -8; outputs 0 to 3 read frame 0, and the step after output 3 brings e to 0, so
  // output 4 reads frame 1.
  int64_t e = 2 * (static_cast<int64_t>(product % static_cast<uint64_t>(l)) - l);
  for (int j = 0; j < count; ++j) {
    // Each uint32 is one interleaved stereo frame. q is held at the last source frame, so a run
    // past the end repeats that frame rather than reading beyond h.
    destination[j] = source[q < h ? q : h - 1];
    e += h;
    while (e >= 0) {
      ++q;
      e -= l;
    }
  }
}

// Equal-power pan over a quarter turn: pan 0 gives theta 0 (left = volume, right = 0), and pan 127
// gives theta pi/2 (left near 0, right = volume). The products are truncated toward zero, not
// rounded.
void PanGains(int pan, int32_t volume, int32_t& left, int32_t& right) {
  // The angle is kept in single precision, as the gains have always been computed.
  const float theta = static_cast<float>(pan * std::numbers::pi * (1.0 / 254.0));
  left = static_cast<int32_t>(std::cos(static_cast<double>(theta)) * volume);
  right = static_cast<int32_t>(std::sin(static_cast<double>(theta)) * volume);
}

// The arithmetic shift is floor division by 128, so -1 gives -1, not 0; for example 5,000,000 >> 7
// = 39062, which saturates to 32767.
int16_t ClipShift7(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value >> 7, -32768, 32767));
}

// floor(x * G / 65536) for a 16-bit x and 0 <= G < 2^31, in 32-bit pieces so that it
// vectorises: G = high * 65536 + low, and x * low always fits in 32 bits.
// Written so that the compiler vectorises it: shift, then saturate. With surround the
// right side is (-x) >> 7 = -ceil(x / 128), formed without negating x (which overflows
// for the most negative sum). Built twice, for AVX2 and for the baseline, and chosen at
// run time (not through ifunc resolvers, which the thread sanitizer cannot run).
__attribute__((always_inline)) static inline void ConvertBody(const TMixFrame* __restrict run,
                                                               int16_t* __restrict destination, int frames,
                                                               bool surround) {
  // The frames are read as one flat array of interleaved values, with left at even indexes and
  // right at odd ones.
  const int32_t* acc = &run[0].left;
  const int values = 2 * frames;
  auto saturate = [](int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); };
  if (!surround) {
    for (int i = 0; i < values; ++i) destination[i] = saturate(acc[i] >> 7);
    return;
  }
  for (int i = 0; i < values; ++i) {
    const int32_t x = acc[i];
    // Example: x = -129 gives floor = -2 and a nonzero low part, so inverted = 1, which is
    // -ceil(-129 / 128); x = -2^31 gives 2^24 with no overflow.
    const int32_t floor = x >> 7;
    const int32_t inverted = -floor - ((x & 127) != 0 ? 1 : 0);
    destination[i] = saturate((i & 1) ? inverted : floor);
  }
}

// The same body compiled with AVX2 enabled; it is called only after the processor check in
// ConvertAccumulator.
__attribute__((target("avx2"))) static void ConvertAccumulatorAvx2(const TMixFrame* run, int16_t* destination,
                                                                   int frames, bool surround) {
  ConvertBody(run, destination, frames, surround);
}

void ConvertAccumulator(const TMixFrame* run, int16_t* destination, int frames, bool surround) {
  // Checked once, on the first call; the static initialisation is thread-safe.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    ConvertAccumulatorAvx2(run, destination, frames, surround);
  else
    ConvertBody(run, destination, frames, surround);
}

void WidenAccumulator(const TMixFrame* run, int32_t* destination, int frames, bool surround) {
  const int32_t* acc = &run[0].left;
  for (int i = 0; i < 2 * frames; ++i) {
    const int64_t x = (surround && (i & 1)) ? -int64_t{acc[i]} : int64_t{acc[i]};
    // The surround negation is taken in 64 bits, so -x is exact and the top bits still equal
    // -ceil(x / 128). The clamp to +-2^22 is the 16-bit saturation before the shift by 7, and
    // times 512 puts bits 7 and up into the top 16 bits with the 7 fraction bits below them: (2^22
    // - 1) * 512 is the largest value that fits, and -2^22 * 512 = -2^31.
    destination[i] = static_cast<int32_t>(std::clamp<int64_t>(x, -(int64_t{1} << 22), (int64_t{1} << 22) - 1) * 512);
  }
}

// floor(x * G / 65536) exactly, sixteen bits at a time: with G = H * 65536 + L and
// L = Ls + 65536 * b (Ls the signed reading of the low half, b its sign bit),
// floor(x * G / 65536) = x * (H + b) + floor(x * Ls / 65536). The second term is the high
// half of a 16 x 16 product; a multiply-add of the pairs (x, that) and (H + b, 1) sums
// both in 32 bits. Needs H + b < 32768, which holds for every gain the mixer makes.
static inline void IntegerSplit(int32_t gain, int16_t& signedLow, int16_t& high) {
  // Example: G = 98304 (1.5 times unity) gives low 32768, so Ls = -32768, b = 1 and high = 2; for
  // x = 3 that is 3 * 2 + floor(3 * -32768 / 65536) = 6 - 2 = 4 = floor(4.5).
  const int32_t low = gain & 0xFFFF;
  signedLow = static_cast<int16_t>(low >= 32768 ? low - 65536 : low);
  high = static_cast<int16_t>((gain >> 16) + (low >= 32768 ? 1 : 0));
}

// Sixteen values (eight frames) per pass. It returns how many values it added, a multiple of 16,
// and leaves the rest to the caller.
__attribute__((target("avx2")))
static int MixIntegerAvx2(const int16_t* source, int32_t* acc, int values, int16_t lowL, int16_t lowR, int16_t highL,
                          int16_t highR) {
  // The lanes alternate left and right gains to match the interleaved source.
  const __m256i lows = _mm256_setr_epi16(lowL, lowR, lowL, lowR, lowL, lowR, lowL, lowR, lowL, lowR, lowL, lowR,
                                         lowL, lowR, lowL, lowR);
  // Pairs of (H + b, 1): the multiply-add gives x * (H + b) + mulhi(x, Ls) for each value, with
  // the left gain on even values and the right gain on odd ones.
  const __m256i highsL = _mm256_setr_epi16(highL, 1, highR, 1, highL, 1, highR, 1, highL, 1, highR, 1, highL, 1,
                                           highR, 1);
  int i = 0;
  for (; i + 16 <= values; i += 16) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i m = _mm256_mulhi_epi16(x, lows);
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(x, m), highsL);  // values 0-3, 8-11
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(x, m), highsL);  // values 4-7, 12-15
    __m256i* a0 = reinterpret_cast<__m256i*>(acc + i);
    __m256i* a1 = reinterpret_cast<__m256i*>(acc + i + 8);
    // Unpacking works within each 128-bit half, so lo and hi hold the values out of order. Taking
    // the low halves of both (0x20) gives values 0-7 and the high halves (0x31) gives values 8-15,
    // matching the accumulator's order.
    _mm256_storeu_si256(a0, _mm256_add_epi32(_mm256_loadu_si256(a0), _mm256_permute2x128_si256(lo, hi, 0x20)));
    _mm256_storeu_si256(a1, _mm256_add_epi32(_mm256_loadu_si256(a1), _mm256_permute2x128_si256(lo, hi, 0x31)));
  }
  return i;
}

// The baseline version: eight values (four frames) per pass. With 128-bit registers the unpacks
// already give values 0-3 and 4-7 in order.
static int MixIntegerSse2(const int16_t* source, int32_t* acc, int values, int16_t lowL, int16_t lowR, int16_t highL,
                          int16_t highR) {
  const __m128i lows = _mm_setr_epi16(lowL, lowR, lowL, lowR, lowL, lowR, lowL, lowR);
  const __m128i highs = _mm_setr_epi16(highL, 1, highR, 1, highL, 1, highR, 1);
  int i = 0;
  for (; i + 8 <= values; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i m = _mm_mulhi_epi16(x, lows);
    __m128i* a0 = reinterpret_cast<__m128i*>(acc + i);
    __m128i* a1 = reinterpret_cast<__m128i*>(acc + i + 4);
    _mm_storeu_si128(a0, _mm_add_epi32(_mm_loadu_si128(a0), _mm_madd_epi16(_mm_unpacklo_epi16(x, m), highs)));
    _mm_storeu_si128(a1, _mm_add_epi32(_mm_loadu_si128(a1), _mm_madd_epi16(_mm_unpackhi_epi16(x, m), highs)));
  }
  return i;
}

void MixIntegerPath(const int16_t* source, TMixFrame* accumulator, int count, int32_t gainLeft, int32_t gainRight,
                    bool allowAvx2) {
  int16_t lowL, lowR, highL, highR;
  IntegerSplit(gainLeft, lowL, highL);
  IntegerSplit(gainRight, lowR, highR);
  // Gains the split cannot serve go whole to the reference loop. These are negative gains, and
  // gains whose high half is 32767 or more, where adding the carry could leave the signed 16-bit
  // range.
  if (gainLeft < 0 || gainRight < 0 || (gainLeft >> 16) >= 32767 || (gainRight >> 16) >= 32767) {
    MixIntegerPathReference(source, accumulator, count, gainLeft, gainRight);
    return;
  }
  static const bool avx2 = __builtin_cpu_supports("avx2");
  int32_t* acc = &accumulator[0].left;
  const int values = 2 * count;
  // allowAvx2 false forces the SSE2 loop even where the processor has AVX2.
  const int done = (avx2 && allowAvx2) ? MixIntegerAvx2(source, acc, values, lowL, lowR, highL, highR)
                        : MixIntegerSse2(source, acc, values, lowL, lowR, highL, highR);
  // The vector loops stop at a multiple of 8 or 16 values, always an even count, so done / 2 whole
  // frames are finished. The rest, at most 7 frames, goes through the reference loop, which gives
  // the same floors.
  MixIntegerPathReference(source + done, accumulator + done / 2, count - done / 2, gainLeft, gainRight);
}

void MixIntegerPathReference(const int16_t* source, TMixFrame* accumulator, int count, int32_t gainLeft,
                             int32_t gainRight) {
  for (int i = 0; i < count; ++i) {
    // The 64-bit product shifted right by 16 is floor(x * G / 65536) for any gain, the value the
    // vector paths reproduce; the result is then truncated to 32 bits.
    accumulator[i].left += static_cast<int32_t>((static_cast<int64_t>(source[2 * i]) * gainLeft) >> 16);
    accumulator[i].right += static_cast<int32_t>((static_cast<int64_t>(source[2 * i + 1]) * gainRight) >> 16);
  }
}

namespace {

// Round to nearest, ties to even, for |x| < 2^51: adding and taking away 1.5 x 2^52
// leaves no fraction bits. The same result as nearbyint in the default rounding mode,
// without a library call on processors that lack a rounding instruction.
inline double RoundNearest(double x) {
  constexpr double kMagic = 6755399441055744.0;
  return (x + kMagic) - kMagic;  // strict IEEE: never folded
}

}  // namespace

// ------------------------------------------------------------------ TMixer

TMixer::TMixer(TSong& song, TPlaylist& playlist) : song_(song), playlist_(playlist) {
  // The pool owns every voice and voices_ holds their pointers. The mixer only reorders those
  // pointers, so a voice's address, which order_ and the filter jobs keep, never changes.
  pool_.reserve(kVoicePoolSize);
  for (int i = 0; i < kVoicePoolSize; ++i) {
    pool_.push_back(std::make_unique<TVoice>());
    voices_[static_cast<size_t>(i)] = pool_.back().get();
  }
  // MixBlockFor rounds 4410 down to 4032 frames, which is seven granules of 576.
  SetMixBufferLength(4410);
}

void TMixer::SetMixBufferLength(int frames) {
  TSongLock lock(song_.Lock());
  // Every buffer is resized under the song lock, because RenderAhead uses them while it holds that
  // lock. The group buffers give each of the kFilterGroupSize jobs one block of source frames and
  // 2 * mixBlock_ doubles of output.
  mixBlock_ = MixBlockFor(frames);
  accumulator_.assign(static_cast<size_t>(mixBlock_), TMixFrame{0, 0});
  scratch_.assign(static_cast<size_t>(mixBlock_), 0);
  groupSources_.assign(static_cast<size_t>(mixBlock_) * kFilterGroupSize, 0);
  groupFiltered_.assign(static_cast<size_t>(mixBlock_) * 2 * kFilterGroupSize, 0.0);
  scopeBlock_.data.assign(static_cast<size_t>(mixBlock_) * 2, 0);
  scopeBlock_.frames = mixBlock_;
  scopeBlock_.playLength = mixBlock_;
  // The scope block has just been cleared and resized, so any pending ready flag is dropped.
  scopeReady_.store(false, std::memory_order_release);
}

void TMixer::ClearAccumulator() { std::fill(accumulator_.begin(), accumulator_.end(), TMixFrame{0, 0}); }

void TMixer::StartVoice(const TSampleData& sample, int64_t start, int32_t volume, float cutoff, float resonance,
                        int64_t fullLength, int32_t cutKey, int32_t cutByKey, int pan) {
  // A voice that ends before the mix position (judged by the sample's frame count), or one that
  // finds the pool full, is dropped without notice. Otherwise the next free slot is
  // voices_[voiceCount_].
  if (start + sample.frames <= mixPosition_ || voiceCount_ >= kVoicePoolSize) return;
  TVoice& v = *voices_[static_cast<size_t>(voiceCount_)];
  v.sample = &sample;
  v.start = start;
  v.length = v.fullLength = fullLength;
  PanGains(pan, volume, v.leftGain, v.rightGain);
  v.cutoff = cutoff;
  v.resonance = resonance;
  v.filter = {};
  v.cutByKey = cutByKey;
  // The cut runs before the count grows, so the new voice is never among the voices it cuts.
  CutVoices(start, cutKey);
  ++voiceCount_;
}

void TMixer::StartVoice(const TSampleData& sample, const TStepVoice& v) {
  StartVoice(sample, v.start, v.volume, v.cutoff, v.resonance, v.length, v.cutKey, v.cutByKey, v.pan);
}

void TMixer::CutVoices(int64_t time, int32_t key) {
  // Key 0 cuts nothing. Voices that start at the cut's own time are spared; the others with this
  // key that still sound at that time end there. A voice cut before it starts gets a length of 0
  // or less, which PlaceVoice treats as silent.
  if (key == 0) return;
  for (int i = voiceCount_ - 1; i >= 0; --i) {
    TVoice& v = *voices_[static_cast<size_t>(i)];
    if (v.cutByKey == key && v.start != time && time < v.start + v.length) v.length = time - v.start;
  }
}

void TMixer::ClearVoices() {
  TSongLock lock(song_.Lock());
  voiceCount_ = 0;
}

void TMixer::RemoveSampleVoices(const TSampleData& sample) {
  TSongLock lock(song_.Lock());
  // Swap-removal: i is not advanced after a swap, so the voice moved into slot i is tested too.
  // The pool order changes, and with it the mixing order of the remaining voices.
  for (int i = 0; i < voiceCount_;) {
    if (voices_[static_cast<size_t>(i)]->sample == &sample)
      std::swap(voices_[static_cast<size_t>(i)], voices_[static_cast<size_t>(--voiceCount_)]);
    else
      ++i;
  }
}

void TMixer::StartSequence(bool syncedToMidiInput) {
  TSongLock lock(song_.Lock());
  ClearVoices();
  // Step -1 makes the first advance in RenderAhead land on step 0.
  clock_.step = -1;
  clock_.nextStepTime = syncedToMidiInput ? mixPosition_ - mixBlock_ : mixPosition_;
  clock_.playing = true;
}

void TMixer::RenderAhead() {
  TSongLock lock(song_.Lock());
  // Every step whose time falls before the end of this block is scheduled before any voice is
  // mixed, so voices starting inside the block sound from their exact frame.
  const int64_t blockEnd = mixPosition_ + mixBlock_;
  if (clock_.playing) {
    while (clock_.nextStepTime < blockEnd) {
      // After step 15 the song either stops, when it has reached endSongPosition, or, with looping
      // on, moves to the next playlist position and its patterns.
      if (clock_.step == 15) {
        if (clock_.songPosition == clock_.endSongPosition) {
          clock_.playing = false;
          break;
        }
        if (transport_ && transport_->LoopPatterns()) {
          clock_.songPosition = playlist_.WrapPosition(clock_.songPosition + 1);
          clock_.currentPattern = playlist_.PatternsAtPosition(clock_.songPosition, clock_.patterns);
        }
      }
      // The mask wraps 15 to 0 and also takes the starting -1 to 0.
      clock_.step = (clock_.step + 1) & 15;
      if (transport_ && transport_->WavOnly()) transport_->StepAdvance();
      // Each pattern of the position is scheduled for this step, starting from the end of the
      // list.
      for (int i = clock_.patterns.Count() - 1; i >= 0; --i) {
        clock_.currentPattern = clock_.patterns[i];
        ScheduleStep();
      }
      clock_.nextStepTime += song_.StepLength();
    }
  }
  // The order in which voices are added decides how the filtered sums round, so it stays
  // the same from version to version: pool order, except that a voice that ends in this
  // block leaves and its place goes to the last one, looked at next.
  int voices = 0;
  // Voices that start after this block are skipped and kept. Voices that end within it, including
  // cut voices of length 0 or less, are listed and then swap-removed. Their pointers stay valid in
  // order_ because the pool still owns them.
  for (int i = 0; i < voiceCount_;) {
    TVoice* voice = voices_[static_cast<size_t>(i)];
    if (voice->start >= blockEnd) {
      ++i;
      continue;
    }
    order_[static_cast<size_t>(voices++)] = voice;
    if (blockEnd >= voice->start + voice->length)
      std::swap(voices_[static_cast<size_t>(i)], voices_[static_cast<size_t>(--voiceCount_)]);
    else
      ++i;
  }
  MixVoices(voices, blockEnd);
  mixPosition_ = blockEnd;
}

void TMixer::MixVoices(int voices, int64_t blockEnd) {
  const size_t slot = static_cast<size_t>(mixBlock_);
  TFilterJob jobs[kFilterGroupSize];
  TMixFrame* targets[kFilterGroupSize];
  int owners[kFilterGroupSize];  // order index of each job's voice
  int groupSize = 0, next = 0;
  int scanned = 0;  // voices before this one have been looked at for a group
  for (int k = 0; k < voices; ++k) {
    TVoice& voice = *order_[static_cast<size_t>(k)];
    if (!voice.Filtered()) {
      TVoiceRun run;
      // An unfiltered voice reuses scratch_ for its resampled frames, because it is added before
      // the next voice is placed. Voices whose gains sum to 0 are skipped.
      if (PlaceVoice(voice, blockEnd, scratch_.data(), run) && run.gainLeft + run.gainRight != 0)
        MixIntegerPath(run.source, run.target, run.count, run.gainLeft, run.gainRight);
      continue;
    }
    // A new group starts only when all outputs of the last group have been added. It begins at the
    // first voice not yet scanned and takes the next filtered voices that place, passing over the
    // others, until eight are found or the list ends. Example: for f0 u1 f2 f3, the group built at
    // k = 0 holds f0, f2 and f3, and scanned becomes 4.
    if (next == groupSize && scanned < voices) {
      // This filtered voice and the next ones run side by side now; each output is added
      // to the accumulator at its voice's turn.
      groupSize = next = 0;
      int j = std::max(k, scanned);
      for (; j < voices && groupSize < kFilterGroupSize; ++j) {
        TVoice& v = *order_[static_cast<size_t>(j)];
        TVoiceRun run;
        // Each job gets its own slot in the group buffers, because all of them are filtered before
        // any is added. PlaceVoice writes only its buffer and run, so placing later voices early
        // does not change their results.
        if (!v.Filtered() || !PlaceVoice(v, blockEnd, groupSources_.data() + slot * static_cast<size_t>(groupSize), run))
          continue;
        jobs[groupSize] = TFilterJob{run.source, groupFiltered_.data() + 2 * slot * static_cast<size_t>(groupSize),
                                     run.count, v.cutoff, v.resonance, run.gainLeft, run.gainRight, &v.filter};
        targets[groupSize] = run.target;
        owners[groupSize++] = j;
      }
      scanned = j;
      FilterVoices(jobs, groupSize);
    }
    // A filtered voice that PlaceVoice rejected has no job, so owners[next] is beyond k and
    // nothing is added for it.
    if (next < groupSize && owners[next] == k) {
      AddFilteredFrames(jobs[next].filtered, targets[next], jobs[next].count);
      ++next;
    }
  }
}

bool TMixer::PlaceVoice(const TVoice& voice, int64_t blockEnd, uint32_t* resampled, TVoiceRun& run) {
  // Other voices produce nothing here, but they still get cut and leave the pool exactly as they
  // would in the full mix.
  if (soloSample_ && voice.sample != soloSample_) return false;  // a stem: the other voices run unheard
  // n is how many of the voice's output frames came before this block; a negative n means the
  // voice starts inside the block, and first is that many frames in.
  int64_t n = mixPosition_ - voice.start;
  const int64_t length = voice.length;
  if (n >= length || length <= 0) return false;
  int64_t first = 0;
  if (n < 0) {
    first = -n;
    n = 0;
  }
  // Example: with a block of 576 and a voice starting 100 frames in with length 1000, first = 100,
  // n = 0 and count = 476. The next block has n = 476 and count = min(524, 576) = 524.
  run.count = static_cast<int>(std::min(length - n, blockEnd - mixPosition_ - first));
  const TSampleData& sample = *voice.sample;
  // Without a pitch change the source is read in place from frame n. Otherwise count frames, from
  // output frame n on, are picked from playLength source frames stretched over fullLength.
  if (sample.playLength == voice.fullLength) {
    run.source = sample.data.data() + 2 * n;
  } else {
    ResampleHold(reinterpret_cast<const uint32_t*>(sample.data.data()), resampled, sample.playLength, run.count, n,
                 voice.fullLength);
    run.source = reinterpret_cast<const int16_t*>(resampled);
  }
  const int32_t mainVolume = song_.MainVolume();
  // The main volume is applied here as a plain 32-bit product of the two gains.
  run.gainLeft = mainVolume * voice.leftGain;
  run.gainRight = mainVolume * voice.rightGain;
  run.target = accumulator_.data() + first;
  return true;
}

void TMixer::ScheduleStep() {
  const int step = clock_.step;
  const int pattern = clock_.currentPattern;
  // This is the step's frame time with shuffle applied. Each switched-on channel with this step
  // set splits its volume and mix lanes into triggers, and each trigger may start voices on
  // another channel while its lanes stay those of channel i.
  const TStepTime time = StepTime(step, clock_.nextStepTime, song_.Shuffle(), song_.StepLength());
  for (int i = 0; i < song_.ChannelCount(); ++i) {
    const TChannel& ch = song_.Channel(i);
    if (!ch.on || !ch.GetStep(pattern, step)) continue;
    const int velocity = ch.Lane(pattern, LaneVolume, step);
    const int mix = ch.Lane(pattern, LaneMix, step);
    SplitStepVelocity(ch, i, velocity, mix, [&](int target, int part) { TriggerChannel(target, part, i, time); });
  }
}

void TMixer::TriggerChannel(int channel, int velocity, int lanesChannel, const TStepTime& time) {
  // The random choice uses the mixer's own generator, so the sequence depends only on the seed and
  // on the triggers met.
  TChannel& ch = song_.Channel(ResolveRandomGroup(song_, channel, random_));
  const TSampleData& sample = ch.sample;
  if (sample.Empty()) {
    CutVoices(time.start, CutKey(sample.cutGroup));  // a channel without sample still cuts its group
    return;
  }
  TStepVoice voice =
      StepVoice(ch, song_.Channel(lanesChannel), clock_.currentPattern, time, velocity, song_.MainPitch());
  StartVoice(sample, voice);
  // Each echo is built from the previous voice, and the first echo is built from the step's voice.
  for (int echo = 1; echo <= EchoCount(ch); ++echo) {
    voice = EchoVoice(ch, voice, echo, time);
    StartVoice(sample, voice);
  }
  ch.dots[static_cast<size_t>(time.step)].store(288, std::memory_order_relaxed);
  ch.dots[kStepsPerPattern].store(320, std::memory_order_relaxed);
}

void TMixer::MixOut(TMixFrame* run, int16_t* destination, int scopeOffsetBytes, int byteCount, int32_t* wide) {
  // byteCount counts 16-bit stereo output, at 4 bytes a frame.
  const int frames = byteCount / 4;
  if (song_.MainFilterActive()) {
    // The coefficients are narrowed to float first, the same precision in which the voices keep
    // their cutoff and resonance.
    const double c = static_cast<float>(song_.MainCutoffCoefficient());
    const double r = static_cast<float>(song_.MainResonanceCoefficient());
    TFilterState& f = masterFilter_;
    for (int i = 0; i < frames; ++i) {
      // For each frame, the velocity follows the input's distance from the position, the position
      // moves by that velocity and is rounded into the run, and then the velocity is damped by r.
      f.leftVelocity += c * (run[i].left - f.leftPosition);
      f.leftPosition += f.leftVelocity;
      run[i].left = static_cast<int32_t>(RoundNearest(f.leftPosition));
      f.leftVelocity *= r;
      f.rightVelocity += c * (run[i].right - f.rightPosition);
      f.rightPosition += f.rightVelocity;
      run[i].right = static_cast<int32_t>(RoundNearest(f.rightPosition));
      f.rightVelocity *= r;
    }
    // The positions are carried to the next run as whole numbers, as the voice filters do.
    f.leftPosition = std::nearbyint(f.leftPosition);
    f.rightPosition = std::nearbyint(f.rightPosition);
  }
  const bool visual = Visual();
  int32_t peakLeft = 0, peakRight = 0;
  if (visual) {
    int32_t minL = 0, maxL = 0, minR = 0, maxR = 0;
    for (int i = 0; i < frames; ++i) {
      minL = std::min(minL, run[i].left);
      maxL = std::max(maxL, run[i].left);
      minR = std::min(minR, run[i].right);
      maxR = std::max(maxR, run[i].right);
    }
    // Peaks come from the unsaturated accumulator, so they can exceed 32767. Because min and max
    // start at 0, a peak is never negative. Example: minL = -300 gives -(-3) = 3.
    peakLeft = std::max(maxL >> 7, -(minL >> 7));
    peakRight = std::max(maxR >> 7, -(minR >> 7));
  }
  const bool plugin = dsp_ && dsp_->Enabled();
  // Without the plugin, the wide copy keeps the accumulator's fraction. With the plugin, the copy
  // is made after it from the 16-bit result, shifted into the top half.
  if (wide && !plugin) WidenAccumulator(run, wide, frames, Surround());
  ConvertAccumulator(run, destination, frames, Surround());
  // The run is zeroed once it is converted, ready for the next block's sums.
  std::memset(static_cast<void*>(run), 0, static_cast<size_t>(frames) * sizeof(TMixFrame));
  if (plugin) dsp_->ProcessRegion(destination, frames);
  if (wide && plugin)
    for (int i = 0; i < 2 * frames; ++i) wide[i] = destination[i] * 65536;
  if (visual) {
    // The scope copy is taken only when the display has shown the last one. scopeOffsetBytes is
    // halved to an index of 16-bit values, and the copy is cut at the end of the block. The
    // release store publishes the data before the flag.
    if (!scopeReady_.load(std::memory_order_acquire)) {
      const size_t offset = static_cast<size_t>(scopeOffsetBytes) / 2;
      const size_t values = std::min(static_cast<size_t>(frames) * 2, scopeBlock_.data.size() - std::min(offset, scopeBlock_.data.size()));
      std::memcpy(scopeBlock_.data.data() + offset, destination, values * sizeof(int16_t));
      scopeReady_.store(true, std::memory_order_release);
    }
    // Each shared peak is raised only if this run's peak is higher. A failed compare-exchange
    // reloads seen, and the loop ends once the stored peak is at least as high.
    int32_t seen = leftPeak.load(std::memory_order_relaxed);
    while (seen < peakLeft && !leftPeak.compare_exchange_weak(seen, peakLeft)) {
    }
    seen = rightPeak.load(std::memory_order_relaxed);
    while (seen < peakRight && !rightPeak.compare_exchange_weak(seen, peakRight)) {
    }
  }
}

void TMixer::PreviewChannel(int channel) {
  TSongLock lock(song_.Lock());
  const TChannel& ch = song_.Channel(channel);
  if (!ch.sample.Empty()) StartVoice(ch.sample, PreviewVoice(ch, mixPosition_, song_.StepLength()));
}

void TMixer::StartPreviewVoice(const TSampleData& sample, int32_t volume, double cutoff, double resonance,
                               int64_t length, int32_t cutKey, int32_t cutByKey, int32_t pan) {
  TSongLock lock(song_.Lock());
  // The preview starts at the mix position, with the double coefficients narrowed to float as
  // every voice keeps them.
  StartVoice(sample, mixPosition_, volume, static_cast<float>(cutoff), static_cast<float>(resonance), length, cutKey,
             cutByKey, pan);
}
